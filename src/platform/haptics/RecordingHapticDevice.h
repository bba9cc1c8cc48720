#pragma once

#include "platform/haptics/HapticDevice.h"

namespace Platform {

// The headless device: vibrates nothing and counts the pulses, for tests to read.
class RecordingHapticDevice final : public HapticDevice {
public:
    void MediumPulse() override { ++_pulses; }
    int PulseCount() const { return _pulses; }

private:
    int _pulses = 0;
};

} // namespace Platform
