#pragma once

#include "platform/ui/Text.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace Platform::Sdl {

// Breaks `text` into lines: at every "\n", and between words wherever the next word would run past
// `maxWidth` (0 or less: no limit). A word wider than the limit keeps a line to itself. `width`
// measures a piece of text in pixels. Chinese and Japanese, written without spaces, may also break
// between two of their characters (never before closing punctuation).
std::vector<std::string> BreakLines(const std::string& text, int maxWidth,
                                    const std::function<int(const std::string&)>& width);

// The fonts captions are drawn with, first choice first: a rounded face from Debian's
// fonts-comfortaa, then DejaVu (fonts-dejavu-core) for the glyphs it lacks.
std::vector<std::filesystem::path> DefaultFontFiles();
// The rounded face first (digits, Latin letters and signs look alike in every language), then the
// language's own (none: empty), then the fallback.
std::vector<std::filesystem::path> FontFilesFor(const std::filesystem::path& languageFont);

// The faces captions are drawn with and how HarfBuzz shapes them: `script` is an ISO 15924 tag
// ("Arab", "Deva"); right to left, a line's runs are laid out from the right, each Latin letter or
// digit run kept left to right within it (numbers read as numbers).
struct CaptionFaces {
    std::vector<std::filesystem::path> files = DefaultFontFiles();
    std::string script = "Latn";
    bool rightToLeft = false;
    bool operator==(const CaptionFaces&) const = default;
};

// Captions as white textures for one SDL renderer (tinted and faded when drawn). Each glyph comes
// from the first font that has it. Textures not asked for during `keepFrames` frames are released.
class TextRasterizer {
public:
    // Fonts that cannot be opened are left out; `Problem` then says which.
    TextRasterizer(SDL_Renderer& renderer, CaptionFaces faces = {}, int keepFrames = 120);
    TextRasterizer(SDL_Renderer& renderer, std::vector<std::filesystem::path> fontFiles, int keepFrames = 120)
        : TextRasterizer(renderer, CaptionFaces{std::move(fontFiles)}, keepFrames) {}
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    struct Rendered {
        SDL_Texture* texture = nullptr; // null for empty text or when no font could be opened
        int width = 0;
        int height = 0;
        // The texture's texels (RGBA32) when kept (KeepTexels), released with it.
        SDL_Surface* texels = nullptr;
    };
    // No caption is made wider or taller than this (any screen's side, any texture's): a corrupt font's
    // metrics would otherwise ask for gigabytes. Beyond it a caption is cut off.
    static constexpr int MaxSide = 4096;

    // Captions made from now on keep their texels too, for a software renderer's own pass.
    void KeepTexels(bool keep) { _keepTexels = keep; }
    // `pixelSize` is the font's size on screen; lines wrap at `wrapWidth` pixels (0: never).
    Rendered Get(const std::string& text, int pixelSize, int wrapWidth, TextAlignment alignment);

    // The size `text` takes at `pixelSize` wrapped at `wrapWidth` (0: never), as Get would make it;
    // 0 x 0 for empty text or without a font.
    struct Extent {
        int width = 0;
        int height = 0;
    };
    Extent Measure(const std::string& text, int pixelSize, int wrapWidth);
    // The largest size from `maxPixels` down to `minPixels` at which `text`, on one line, fits
    // `width` x `height`; `minPixels` when none does.
    int FitSize(const std::string& text, int maxPixels, int minPixels, int width, int height);

    void EndFrame();

    // Captions from now on drawn with `faces`: what was made with the old ones is released. The same
    // faces again change nothing.
    void UseFaces(CaptionFaces faces);
    const CaptionFaces& Faces() const { return _faces; }

    bool HasFont() const { return !_files.empty(); }
    // Why some or all fonts are missing; empty when all opened.
    const std::string& Problem() const { return _problem; }
    int Size() const { return static_cast<int>(_entries.size()); }

private:
    struct Entry {
        Rendered rendered;
        uint64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, int, int>;

    void Open();
    void Release();
    TTF_Font* Font(size_t index, int pixelSize);
    std::vector<TTF_Font*> Fonts(int pixelSize);
    Rendered Render(const std::string& text, int pixelSize, int wrapWidth, TextAlignment alignment);

    SDL_Renderer& _renderer;
    int _keepFrames;
    bool _keepTexels = false;
    uint64_t _frame = 0;
    bool _started = false;
    CaptionFaces _faces;
    std::vector<std::filesystem::path> _files; // those of _faces that opened
    std::string _problem;
    std::map<std::pair<size_t, int>, TTF_Font*> _fonts;
    std::map<Key, Entry> _entries;
    std::map<std::tuple<std::string, int, int, int, int>, int> _fits;
};

} // namespace Platform::Sdl
