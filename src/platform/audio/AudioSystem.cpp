#include "platform/audio/AudioSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"

namespace Platform {

AudioSystem::AudioSystem(Engine& engine) : _engine(engine) { SetDevice(nullptr); }

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    if (device) {
        _recording = nullptr;
        _device = std::move(device);
    } else {
        auto recording = std::make_unique<RecordingAudioDevice>(_engine.GetClock());
        _recording = recording.get();
        _device = std::move(recording);
    }
    if (_paused) {
        _device->PauseAll();
    }
}

RecordingAudioDevice& AudioSystem::Recording() {
    if (_recording == nullptr) {
        throw InvalidOperationError("The audio device is not the recording one");
    }
    return *_recording;
}

} // namespace Platform
