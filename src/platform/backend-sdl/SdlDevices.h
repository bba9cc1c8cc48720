#pragma once

namespace Platform {
class Engine;
}

namespace Platform::Sdl {

// Puts the machine's sound into the engine. Headless, or where there is no sound output, the recording
// device stays: the game plays the same, silently. Vibration always stays with the recording device:
// no gamepad rumble.
void InstallSdlDevices(Platform::Engine& engine, bool headless);

} // namespace Platform::Sdl
