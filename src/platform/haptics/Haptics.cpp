#include "platform/haptics/Haptics.h"

#include "platform/core/Errors.h"

namespace Platform {

Haptics::Haptics(Engine& /*engine*/) { SetDevice(nullptr); }

Haptics::~Haptics() = default;

void Haptics::SetDevice(std::unique_ptr<HapticDevice> device) {
    if (device) {
        _recording = nullptr;
        _device = std::move(device);
        return;
    }
    auto recording = std::make_unique<RecordingHapticDevice>();
    _recording = recording.get();
    _device = std::move(recording);
}

int Haptics::PulseCount() const {
    if (_recording == nullptr) {
        throw InvalidOperationError("The haptic device is not the recording one");
    }
    return _recording->PulseCount();
}

} // namespace Platform
