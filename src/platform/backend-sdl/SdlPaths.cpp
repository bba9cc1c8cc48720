#include "platform/backend-sdl/SdlPaths.h"

#include <SDL.h>

namespace Platform::Sdl {

namespace {
std::optional<std::filesystem::path> Take(char* path) {
    if (path == nullptr) {
        return std::nullopt;
    }
    std::filesystem::path p(path);
    SDL_free(path);
    return p;
}
} // namespace

std::optional<std::filesystem::path> PreferencePath(const char* app) { return Take(SDL_GetPrefPath(nullptr, app)); }

std::optional<std::filesystem::path> BasePath() { return Take(SDL_GetBasePath()); }

std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) {
        return out;
    }
    for (const SDL_Locale* l = locales; l->language != nullptr; ++l) {
        out.push_back(std::string(l->language) + (l->country != nullptr ? std::string("_") + l->country : ""));
    }
    SDL_free(locales);
    return out;
}

} // namespace Platform::Sdl
