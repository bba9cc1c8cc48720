#pragma once

#include <filesystem>
#include <optional>

namespace Platform::Sdl {

// The per-user folder for the game's saved data (created if missing), or nothing when the system
// gives none (no home folder).
std::optional<std::filesystem::path> PreferencePath(const char* app);
// The folder of the running executable.
std::optional<std::filesystem::path> BasePath();

} // namespace Platform::Sdl
