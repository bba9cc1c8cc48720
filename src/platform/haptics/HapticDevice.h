#pragma once

namespace Platform {

// What a vibration backend does for the game: one kind of pulse.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    virtual void MediumPulse() = 0;
};

} // namespace Platform
