#include "platform/backend-sdl/SdlHapticDevice.h"

#include <SDL.h>

namespace Platform::Sdl {

namespace {
constexpr float MediumStrength = 0.5f;
constexpr Uint32 MediumMilliseconds = 40;
} // namespace

std::unique_ptr<SdlHapticDevice> SdlHapticDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        return nullptr;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (haptic == nullptr) {
            continue;
        }
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            return std::unique_ptr<SdlHapticDevice>(new SdlHapticDevice(haptic));
        }
        SDL_HapticClose(haptic);
    }
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
}

SdlHapticDevice::~SdlHapticDevice() {
    SDL_HapticClose(_haptic);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHapticDevice::MediumPulse() {
    SDL_HapticRumblePlay(_haptic, MediumStrength, MediumMilliseconds);
}

} // namespace Platform::Sdl
