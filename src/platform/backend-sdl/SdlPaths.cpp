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

} // namespace Platform::Sdl
