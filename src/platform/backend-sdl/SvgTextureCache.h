#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;

namespace Platform::Sdl {

// Textures of image files for one SDL renderer. An SVG is rasterised at the pixel size it is drawn
// at, so it stays sharp at any zoom; a bitmap is loaded once at its own size and scaled when drawn.
// Textures not asked for during `keepFrames` frames are released, so sizes that changed once (a
// zoom, a pulse) do not pile up.
class SvgTextureCache {
public:
    explicit SvgTextureCache(SDL_Renderer& renderer, int keepFrames = 120);
    ~SvgTextureCache();
    SvgTextureCache(const SvgTextureCache&) = delete;
    SvgTextureCache& operator=(const SvgTextureCache&) = delete;

    // The texture of `file` for drawing at `width` x `height` pixels; null when the file cannot be
    // decoded (`error` then says why, once: a failure is remembered and not retried).
    SDL_Texture* Get(const std::filesystem::path& file, int width, int height, std::string* error = nullptr);

    // Ends a frame: releases what has gone unused for too long.
    void EndFrame();

    int Size() const { return static_cast<int>(_entries.size()); }
    // Rasterisations and decodes done so far (cache misses).
    int Loads() const { return _loads; }

    static bool IsSvg(const std::filesystem::path& file);

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, int>;

    SDL_Texture* Load(const std::filesystem::path& file, int width, int height, std::string& error);

    SDL_Renderer& _renderer;
    int _keepFrames;
    uint64_t _frame = 0;
    int _loads = 0;
    std::map<Key, Entry> _entries;
};

} // namespace Platform::Sdl
