#include "platform/backend-sdl/SdlDevices.h"

#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/SdlAudioDevice.h"
#include "platform/core/Engine.h"

#include <string>

namespace Platform::Sdl {

void InstallSdlDevices(Platform::Engine& engine, bool headless) {
    if (headless) {
        return;
    }
    std::string why;
    if (auto audio = SdlAudioDevice::Open(why)) {
        engine.Extension<AudioSystem>().SetDevice(std::move(audio));
    } else {
        engine.GetLog().Message("[Audio] No sound device (" + why + "): playing silently");
    }
    // No rumble: the game wants a phone's short pulse, not a gamepad's motor; the browser build
    // gives the pulse through the page. Pulses stay with the recording device here.
}

} // namespace Platform::Sdl
