#pragma once

#include "platform/core/Event.h"

#include <memory>
#include <string>

namespace Platform {
class Engine;
}

namespace Platform::Sdl {

class SdlAudioDevice;

// Puts the machine's sound into the engine. Headless, or where there is no sound output, the recording
// device stays: the game plays the same, silently. Vibration always stays with the recording device:
// no gamepad rumble.
void InstallSdlDevices(Platform::Engine& engine, bool headless);

// The same, with the sound device opened on a thread of its own while the game starts: a sound server
// or a driver probing for cards can take a tenth of a second, which the first frame need not wait for.
// The device goes in at the first frame's input stage after it is open (the recording device plays
// until then; what it started stays silent, as on any change of device), with the "[Audio]" line on
// the main thread. Destroying the handle waits for the opening and drops a device not yet put in; it
// must go before the engine.
class DeviceOpening {
public:
    DeviceOpening(Platform::Engine& engine, bool headless);
    ~DeviceOpening();
    DeviceOpening(const DeviceOpening&) = delete;
    DeviceOpening& operator=(const DeviceOpening&) = delete;

    // Whether the opening has ended and its outcome is in the engine.
    bool Done() const { return !_hook.Connected(); }

private:
    struct Opening;
    void Poll();

    Platform::Engine& _engine;
    std::unique_ptr<Opening> _opening;
    Subscription _hook;
};

} // namespace Platform::Sdl
