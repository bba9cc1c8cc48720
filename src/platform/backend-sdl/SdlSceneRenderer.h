#pragma once

#include "platform/backend-sdl/SvgTextureCache.h"
#include "platform/backend-sdl/TexelDraw.h"
#include "platform/backend-sdl/TextRasterizer.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/DrawList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Vertex;

namespace Platform {
class AssetDatabase;
class Scene;
} // namespace Platform

namespace Platform::Sdl {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    friend constexpr bool operator==(Rgba, Rgba) = default;
};

// Draws a scene through its main camera: the scene's RenderStage makes the frame's DrawList, and this
// only rasterises it. Either offscreen, into an RGBA image (needs no display and no SDL_Init:
// screenshots, tests), or on a renderer it is given (the window's, on the GPU where there is one), at
// that renderer's output size. On the GPU the list goes through SDL's renderer, pictures and captions
// its textures; in software (offscreen, or a window SDL draws in software) our own passes
// (TexelDraw.h) put the list straight on the pixels from texels kept from frame to frame, and SDL only
// rasterises the pictures and captions and presents the window.
class SceneRenderer {
public:
    struct Options {
        SvgTextureCache::Options textures;
        // In software, the list drawn by our own passes; false: through SDL's software renderer as
        // on the GPU (what tests compare ours against).
        bool ownDrawing = true;
        // Our own passes: a blended picture of at most this many bytes is drawn from its texels made
        // ready for its tint once (SvgTextureCache::Ready); a larger one makes them ready as it goes.
        int64_t readyBytes = int64_t{128} << 10;
    };
    // For a screen that plays: pictures rasterised in the background while a stand-in is drawn, and
    // kept up to a few screenfuls of `width` x `height`.
    static Options Live(int width, int height);

    // Offscreen. Throws std::runtime_error when SDL cannot make the image or the renderer.
    SceneRenderer(int width, int height, Options options);
    SceneRenderer(int width, int height) : SceneRenderer(width, height, Options{}) {}
    // On `target`, which must outlive this.
    SceneRenderer(SDL_Renderer& target, Options options);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The size of the last frame drawn (offscreen: the image's, from the start).
    int Width() const { return _width; }
    int Height() const { return _height; }

    // Gives the scene's cameras the target's size, then draws one frame. Without a main camera the
    // world is black.
    void Draw(Scene& scene);
    // Rasterises a list made elsewhere; `scene` (may be null) hears of pictures that cannot be drawn.
    void Rasterise(const DrawList& list, Scene* scene);

    // Offscreen, the image itself; on a given renderer, a copy of its pixels taken now (call it after
    // Draw and before the renderer presents). False with the reason in `error` when it cannot be had.
    bool Capture(std::string* error = nullptr);
    // Writes the image as a PNG (on a given renderer, that of the last Capture), or says why it cannot.
    Result<void> SavePng(const std::string& path) const;
    // The pixel at column x, row y counted from the top, as in the saved image.
    Rgba PixelAt(int x, int y) const;

    const SvgTextureCache& Textures() const { return *_textures; }
    // Blocks until the worker has made the pictures handed to it so far; they come in with the next Draw.
    void WaitForBackground() { _textures->WaitForBackground(); }
    const TextRasterizer& Captions() const { return *_captions; }
    // To measure captions as they are drawn (a layout check).
    TextRasterizer& Captions() { return *_captions; }
    // The frame's commands, as last drawn.
    const DrawList& LastList() const { return _list; }
    // The drawn image (offscreen) or the last capture.
    const SDL_Surface* Image() const { return _surface != nullptr ? _surface : _capture; }
    // The SDL render driver drawn with ("software", "opengl", ...).
    const std::string& DriverName() const { return _driver; }

    // Where a picture of `textureWidth` x `textureHeight` texels goes for `rect`: pixel for pixel on
    // whole pixels, centred on the rect, when the texture was made for that size (each side the rect's
    // within a pixel); else stretched over the rect as it is.
    static PixelRect Placed(const PixelRect& rect, int textureWidth, int textureHeight);

private:
    // A sprite command's texture and where and how it is drawn.
    struct Picture {
        const SvgTextureCache::Image* image = nullptr;
        int width = 0; // texels
        int height = 0;
        PixelRect at;
        bool turned = false;
        int flip = 0;
        bool blended = true;
        bool stretched = false;
    };
    void Start(const Options& options);
    // False when there is nothing to draw (`scene` hears why when the file is at fault).
    bool Resolve(const DrawCommand& c, Scene* scene, Picture& out);
    // Whether every pixel the picture puts on the target inside `clip` is one of its opaque texels.
    bool ShowsOnlyOpaque(const Picture& p, const PixelRect& clip) const;
    // The first command when it is an opaque picture over the whole target (the clear is left out).
    bool Backdrop(const DrawList& list, Scene* scene, Picture& out);
    // A caption's texture (and texels) and where it goes; false when nothing is drawn.
    bool Caption(const DrawCommand& c, const DrawList& list, Scene* scene, TextRasterizer::Rendered& out,
                 PixelRect& at);

    // Through SDL's renderer.
    void RasteriseWithSdl(const DrawList& list, Scene* scene);
    void DrawPicture(const DrawCommand& c, const Picture& p);
    void FillRect(const DrawCommand& c);
    void DrawCaption(const DrawCommand& c, const DrawList& list, Scene* scene);

    // By our own passes, onto the pixels drawn on (or the canvas, copied onto them after).
    void RasteriseOwn(const DrawList& list, Scene* scene);
    void DrawPictureOwn(const DrawCommand& c, const Picture& p, const TexelTarget& on);
    void FillRectOwn(const DrawCommand& c, TexelTarget on);
    void DrawStripOwn(const DrawCommand& c, const DrawList& list, const TexelTarget& on);
    void DrawCaptionOwn(const DrawCommand& c, const DrawList& list, Scene* scene, const TexelTarget& on);
    // The pixels being drawn on in software: the image, or the window's surface.
    SDL_Surface* DrawnSurface() const;
    // `to` as a target for our own passes, kept to `clip`; false when null or of a layout they do not
    // know.
    bool TargetOf(SDL_Surface* to, const PixelRect& clip, TexelTarget& target) const;
    void Warn(Scene* scene, const std::string& message) const;
    void PreparePictures(const AssetDatabase& assets);

    int _width = 0;
    int _height = 0;
    SDL_Surface* _surface = nullptr; // offscreen only
    SDL_Surface* _capture = nullptr; // on a given renderer, the last capture
    SDL_Renderer* _renderer = nullptr;
    bool _ownsRenderer = false;
    std::string _driver;
    std::unique_ptr<SvgTextureCache> _textures;
    std::unique_ptr<TextRasterizer> _captions;
    DrawList _list;
    std::vector<SDL_Vertex> _vertices;
    bool _fontProblemTold = false;
    int _facesGeneration = 0; // the Translations generation the faces were taken for
    // Drawing as a screen plays: the stand-ins of pictures that passed the asset checks (a scene's
    // check passes every picture it names, before the scene runs) are made in the background ahead of
    // their first draw. How many of them were handed over so far, and from which database.
    const AssetDatabase* _picturesFrom = nullptr;
    size_t _picturesSeen = 0;
    std::vector<std::filesystem::path> _newPictures;
    // Drawing by our own passes (software, Options::ownDrawing).
    bool _own = false;
    // The target's size in pixels, as the list being drawn has it.
    int _targetWidth = 0;
    int _targetHeight = 0;
    int64_t _readyBytes = 0;
    std::vector<TexelVertex> _triangles;
    // Where our passes draw when the window's pixels are of a layout they do not know; copied onto
    // the window's by SDL.
    SDL_Surface* _canvas = nullptr;
};

} // namespace Platform::Sdl
