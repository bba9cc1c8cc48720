#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/core/Extension.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Platform {

class Engine;

// The engine's sound output: one device for every scene (`engine.Extension<AudioSystem>()`). Until a
// backend sets its own, the device is a RecordingAudioDevice, so headless runs and tests behave
// exactly like the game and can read what was played.
class AudioSystem final : public Extension {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    AudioDevice& Device() { return *_device; }
    // Null goes back to a fresh recording device. Sources playing on the old device fall silent
    // (they still count as playing) until they are played again. A device set while everything is
    // held (PauseAll) starts held.
    void SetDevice(std::unique_ptr<AudioDevice> device);

    // Sources sounding on the device now (see AudioDevice::PlayingCount).
    size_t PlayingCount() const { return _device->PlayingCount(); }

    void PauseAll() {
        _paused = true;
        _device->PauseAll();
    }
    void ResumeAll() {
        _paused = false;
        _device->ResumeAll();
    }

    // A new id for a source to name itself to the device; never 0, never reused.
    uint64_t NewSourceId() { return _nextSourceId++; }

    // The record, while the device is the recording one; otherwise an InvalidOperationError.
    RecordingAudioDevice& Recording();
    const std::vector<AudioEvent>& Events() { return Recording().Events(); }
    int StartedCount(std::string_view clipPath) { return Recording().Count(AudioEvent::Kind::Started, clipPath); }
    int StoppedCount(std::string_view clipPath) { return Recording().Count(AudioEvent::Kind::Stopped, clipPath); }

private:
    Engine& _engine;
    std::unique_ptr<AudioDevice> _device;
    RecordingAudioDevice* _recording = nullptr;
    uint64_t _nextSourceId = 1;
    bool _paused = false;
};

} // namespace Platform
