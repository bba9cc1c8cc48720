#pragma once

#include "platform/haptics/HapticDevice.h"

#include <memory>

struct _SDL_Haptic;

namespace Platform::Sdl {

// Vibration through SDL's rumble on the first device that has it. Owns the haptic subsystem while
// it lives.
class SdlHapticDevice final : public HapticDevice {
public:
    // The device, or null when nothing can rumble.
    static std::unique_ptr<SdlHapticDevice> Open();
    ~SdlHapticDevice() override;
    SdlHapticDevice(const SdlHapticDevice&) = delete;
    SdlHapticDevice& operator=(const SdlHapticDevice&) = delete;

    void MediumPulse() override;

private:
    explicit SdlHapticDevice(_SDL_Haptic* haptic) : _haptic(haptic) {}
    _SDL_Haptic* _haptic;
};

} // namespace Platform::Sdl
