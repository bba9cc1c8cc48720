#include "platform/backend-sdl/SdlDevices.h"

#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/SdlAudioDevice.h"
#include "platform/backend-sdl/SdlHapticDevice.h"
#include "platform/core/Engine.h"
#include "platform/haptics/Haptics.h"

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
    // Most machines cannot vibrate; that is not worth a line.
    if (auto haptic = SdlHapticDevice::Open()) {
        engine.Extension<Haptics>().SetDevice(std::move(haptic));
    }
}

} // namespace Platform::Sdl
