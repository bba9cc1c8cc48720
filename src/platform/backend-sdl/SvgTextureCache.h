#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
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

    // Past this a rasterisation costs more memory than any screen can show; larger draws stretch it.
    static constexpr int MaxSide = 4096;
    // Past this a drawn side is refused: no screen shows it, and the renderer's own pixel arithmetic
    // would leave the range of an int.
    static constexpr float MaxDrawnSide = 1 << 20;

    // The texture of `file` for drawing at `width` x `height` pixels (any floats). Null when the file
    // cannot be decoded or the size is beyond MaxDrawnSide (or not a number); `error` then says why,
    // once per file: a file that failed is not tried again at any size.
    SDL_Texture* Get(const std::filesystem::path& file, float width, float height, std::string* error = nullptr);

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
    // Reports `problem` through `error` the first time `file` has it.
    void TellOnce(std::set<std::string>& told, const std::string& file, const std::string& problem,
                  std::string* error);

    SDL_Renderer& _renderer;
    int _keepFrames;
    uint64_t _frame = 0;
    int _loads = 0;
    std::map<Key, Entry> _entries;
    std::set<std::string> _broken;   // files that could not be decoded
    std::set<std::string> _tooLarge; // files asked for at a size beyond MaxDrawnSide, told once
};

} // namespace Platform::Sdl
