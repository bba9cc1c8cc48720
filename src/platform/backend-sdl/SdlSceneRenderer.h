#pragma once

#include "platform/backend-sdl/SvgTextureCache.h"
#include "platform/backend-sdl/TextRasterizer.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_FRect;

namespace Platform {
class Camera;
class GameObject;
class Image;
class LineRenderer;
class Scene;
class SpriteRenderer;
class Text;
class TrailRenderer;
} // namespace Platform

namespace Platform::Sdl {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    friend constexpr bool operator==(Rgba, Rgba) = default;
};

// Draws a scene through its main camera into an offscreen RGBA image with SDL's software renderer;
// needs no display and no SDL_Init. Sprites, lines and trails are drawn together by sorting order,
// ties in creation order. The UI is drawn over the world in the order it catches taps: root objects
// in creation order, each followed by its children depth first.
class SceneRenderer {
public:
    // Throws std::runtime_error when SDL cannot make the image or the renderer.
    SceneRenderer(int width, int height);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }

    // Gives the scene's cameras this image's size, then draws one frame. Without a main camera the
    // image is cleared to black.
    void Draw(Scene& scene);

    // False with the reason in `error` when the file cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    // The pixel at column x, row y counted from the top, as in the saved image.
    Rgba PixelAt(int x, int y) const;

    const SvgTextureCache& Textures() const { return *_textures; }
    const TextRasterizer& Captions() const { return *_captions; }
    // The drawn image, for showing it on a window.
    const SDL_Surface* Image() const { return _surface; }

private:
    void DrawSprite(const Camera& camera, SpriteRenderer& sprite, Scene& scene);
    void DrawStrip(const Camera& camera, const std::vector<Vector3>& points, float startWidth, float endWidth,
                   Color startColor, Color endColor);
    Vector2 ToPixels(const Camera& camera, Vector3 world) const;
    void DrawUi(const GameObject& object, Scene& scene, float canvasScale);
    void DrawImage(const Platform::Image& image, Bounds2D rect, Scene& scene);
    void DrawText(const Text& text, Bounds2D layoutRect, Bounds2D drawnRect, float canvasScale, Scene& scene);
    // Screen pixels (y up) to the image's pixels (y down).
    SDL_FRect ToPixelRect(Bounds2D rect) const;

    int _width;
    int _height;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SvgTextureCache> _textures;
    std::unique_ptr<TextRasterizer> _captions;
    bool _fontProblemTold = false;
};

} // namespace Platform::Sdl
