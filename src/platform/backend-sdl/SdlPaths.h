#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Sdl {

// The per-user folder for the game's saved data (created if missing), or nothing when the system
// gives none (no home folder).
std::optional<std::filesystem::path> PreferencePath(const char* app);
// The folder of the running executable.
std::optional<std::filesystem::path> BasePath();
// The player's languages, best first, as "en_GB" or "pt" (SDL_GetPreferredLocales; in the browser
// the page's languages); empty when the system tells none.
std::vector<std::string> PreferredLanguages();

} // namespace Platform::Sdl
