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

// How far apart two sizes are, as a ratio >= 1 of the side that differs most.
float Stretch(int w0, int h0, int w1, int h1) {
    const auto ratio = [](int a, int b) {
        return a > b ? static_cast<float>(a) / static_cast<float>(b) : static_cast<float>(b) / static_cast<float>(a);
    };
    return std::max(ratio(w0, w1), ratio(h0, h1));
}
} // namespace

SvgTextureCache::SvgTextureCache(SDL_Renderer& renderer, Options options)
    : _renderer(renderer), _options(options) {}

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
    Entry* entry = nullptr;
    if (auto it = _entries.find(key); it != _entries.end()) {
        entry = &it->second;
    } else {
        auto [near, stretch] = _options.rasterPixelsPerFrame > 0 ? Nearest(key) : std::pair<Entry*, float>{};
        if (near != nullptr) {
            const auto same = std::find_if(_waiting.begin(), _waiting.end(), [&](const Wait& w) { return w.key == key; });
            if (same == _waiting.end()) {
                _waiting.push_back({key, stretch});
            }
            entry = near;
        } else {
            std::string why;
            entry = Make(key, why);
            if (entry == nullptr) {
                // Whatever failed (a missing or broken file) fails at every size: one report for the file.
                TellOnce(_broken, name, why, error);
                return nullptr;
            }
        }
    }
    entry->lastUsed = _frame;
    return entry->texture;
}

std::pair<SvgTextureCache::Entry*, float> SvgTextureCache::Nearest(const Key& key) {
    const auto& [name, w, h] = key;
    Entry* best = nullptr;
    float bestStretch = 0;
    for (auto it = _entries.lower_bound(Key{name, 0, 0}); it != _entries.end() && std::get<0>(it->first) == name;
         ++it) {
        const float s = Stretch(w, h, std::get<1>(it->first), std::get<2>(it->first));
        if (best == nullptr || s < bestStretch) {
            best = &it->second;
            bestStretch = s;
        }
    }
    return {best, bestStretch};
}

SvgTextureCache::Entry* SvgTextureCache::Make(const Key& key, std::string& error) {
    SDL_Texture* texture = Load(std::get<0>(key), std::get<1>(key), std::get<2>(key), error);
    if (texture == nullptr) {
        return nullptr;
    }
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    const int64_t bytes = int64_t{w} * h * 4;
    _bytes += bytes;
    return &_entries.insert_or_assign(key, Entry{texture, _frame, bytes}).first->second;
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
    // The most stretched first: they look worst, and a size that keeps changing (a blend) catches up
    // where it shows most.
    std::stable_sort(_waiting.begin(), _waiting.end(), [](const Wait& a, const Wait& b) { return a.stretch > b.stretch; });
    int64_t budget = _options.rasterPixelsPerFrame;
    for (const Wait& w : _waiting) {
        const int64_t pixels = int64_t{std::get<1>(w.key)} * std::get<2>(w.key);
        if (pixels > budget) {
            continue;
        }
        std::string ignored; // the file decoded at another size; a failure now just leaves it waiting
        if (Entry* made = Make(w.key, ignored)) {
            // Counts as drawn this frame: it is what the next frame will ask for.
            made->lastUsed = _frame;
            budget -= pixels;
        }
    }
    // A size bigger than a whole budget would never be made: it goes alone once nothing else waits.
    if (budget == _options.rasterPixelsPerFrame && !_waiting.empty()) {
        std::string ignored;
        if (Entry* made = Make(_waiting.front().key, ignored)) {
            made->lastUsed = _frame;
        }
    }
    _waiting.clear();
    Evict();
    ++_frame;
}

void SvgTextureCache::Evict() {
    if (_bytes <= _options.maxBytes) {
        return;
    }
    std::vector<std::map<Key, Entry>::iterator> old;
    int64_t current = 0;
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->second.lastUsed == _frame) {
            current += it->second.bytes;
        } else {
            old.push_back(it);
        }
    }
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    // What this frame drew stays whatever it weighs; the cap is on what is kept besides.
    for (auto& it : old) {
        if (_bytes <= _options.maxBytes + current) {
            break;
        }
        SDL_DestroyTexture(it->second.texture);
        _bytes -= it->second.bytes;
        _entries.erase(it);
    }
}

} // namespace Platform::Sdl
