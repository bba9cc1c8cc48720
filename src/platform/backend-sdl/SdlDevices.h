#pragma once

namespace Platform {
class Engine;
}

namespace Platform::Sdl {

// Puts the machine's sound and vibration into the engine. Headless, or where there is no sound
// output or nothing that rumbles, the recording devices stay: the game plays the same, silently.
void InstallSdlDevices(Platform::Engine& engine, bool headless);

} // namespace Platform::Sdl
