#include "platform/backend-sdl/SvgTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace Platform::Sdl {

namespace {
// A drawn side (checked to be at most MaxDrawnSide) as a texture side.
int TextureSide(float pixels) {
    return std::clamp(static_cast<int>(std::ceil(pixels)), 1, SvgTextureCache::MaxSide);
}
} // namespace

SvgTextureCache::SvgTextureCache(SDL_Renderer& renderer, int keepFrames) : _renderer(renderer), _keepFrames(keepFrames) {}

SvgTextureCache::~SvgTextureCache() {
    for (auto& [key, entry] : _entries) {
        if (entry.texture != nullptr) {
            SDL_DestroyTexture(entry.texture);
        }
    }
}

bool SvgTextureCache::IsSvg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

void SvgTextureCache::TellOnce(std::set<std::string>& told, const std::string& file, const std::string& problem,
                               std::string* error) {
    if (told.insert(file).second && error != nullptr) {
        *error = problem;
    }
}

SDL_Texture* SvgTextureCache::Get(const std::filesystem::path& file, float width, float height, std::string* error) {
    const std::string name = file.string();
    if (_broken.count(name) != 0) {
        return nullptr;
    }
    // Sizes come from files and transforms and may be any float; written this way NaN fails too.
    if (!(std::abs(width) <= MaxDrawnSide && std::abs(height) <= MaxDrawnSide)) {
        TellOnce(_tooLarge, name,
                 fmt::format("{} is not drawn at {} x {} pixels: a side may be at most {}", name, width, height,
                             MaxDrawnSide),
                 error);
        return nullptr;
    }
    const bool svg = IsSvg(file);
    // Bitmaps have a single entry, whatever size they are drawn at.
    const Key key{name, svg ? TextureSide(std::abs(width)) : 0, svg ? TextureSide(std::abs(height)) : 0};
    auto it = _entries.find(key);
    if (it == _entries.end()) {
        std::string why;
        SDL_Texture* texture = Load(file, std::get<1>(key), std::get<2>(key), why);
        if (texture == nullptr) {
            // Whatever failed (a missing or broken file) fails at every size: one report for the file.
            TellOnce(_broken, name, why, error);
            return nullptr;
        }
        it = _entries.emplace(key, Entry{texture, _frame}).first;
    }
    it->second.lastUsed = _frame;
    return it->second.texture;
}

SDL_Texture* SvgTextureCache::Load(const std::filesystem::path& file, int width, int height, std::string& error) {
    ++_loads;
    SDL_Surface* surface = nullptr;
    if (width > 0) {
        SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
        if (rw != nullptr) {
            // Fits the drawing inside width x height, keeping its aspect; drawing stretches the rest.
            surface = IMG_LoadSizedSVG_RW(rw, width, height);
            SDL_RWclose(rw);
        }
    } else {
        surface = IMG_Load(file.string().c_str());
    }
    if (surface == nullptr) {
        error = "cannot decode " + file.string() + ": " + SDL_GetError();
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&_renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        error = "cannot make a texture of " + file.string() + ": " + SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

void SvgTextureCache::EndFrame() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (_frame - it->second.lastUsed >= static_cast<uint64_t>(_keepFrames)) {
            SDL_DestroyTexture(it->second.texture);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    ++_frame;
}

} // namespace Platform::Sdl
