#pragma once

#include "platform/core/Extension.h"
#include "platform/haptics/HapticDevice.h"
#include "platform/haptics/RecordingHapticDevice.h"

#include <memory>

namespace Platform {

class Engine;

// The engine's vibration output (`engine.Extension<Haptics>()`). Until a backend sets its own, the
// device is a RecordingHapticDevice. Callers check the player's vibration switch; this does not.
class Haptics final : public Extension {
public:
    explicit Haptics(Engine& engine);
    ~Haptics() override;

    void Pulse() { _device->MediumPulse(); }
    HapticDevice& Device() { return *_device; }
    // Null goes back to a fresh recording device.
    void SetDevice(std::unique_ptr<HapticDevice> device);

    // Pulses given while the device is the recording one; otherwise an InvalidOperationError.
    int PulseCount() const;

private:
    std::unique_ptr<HapticDevice> _device;
    RecordingHapticDevice* _recording = nullptr;
};

} // namespace Platform
