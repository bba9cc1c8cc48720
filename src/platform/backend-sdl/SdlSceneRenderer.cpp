#include "platform/backend-sdl/SdlSceneRenderer.h"

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Platform::Sdl {

namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// A size in whole pixels, 0..max. Sizes come from files and transforms and may be any float, and
// converting one beyond an int's range is undefined.
int WholePixels(float pixels, int max) {
    if (!(pixels > 0)) {
        return 0;
    }
    return pixels < static_cast<float>(max) ? static_cast<int>(pixels) : max;
}

// Far above any caption's size on any screen; a rasterised glyph grows with the square of it.
constexpr int MaxFontPixels = 1024;

Color Mix(Color a, Color b, float t) {
    return {Mathf::Lerp(a.r, b.r, t), Mathf::Lerp(a.g, b.g, t), Mathf::Lerp(a.b, b.b, t),
            Mathf::Lerp(a.a, b.a, t)};
}

struct Drawable {
    Renderer* renderer;
    size_t creation; // objects in creation order, then components in their order
};

} // namespace

SceneRenderer::SceneRenderer(int width, int height) : _width(width), _height(height) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("the image needs a positive size");
    }
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (_surface == nullptr) {
        throw std::runtime_error(std::string("cannot make the image: ") + SDL_GetError());
    }
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (_renderer == nullptr) {
        SDL_FreeSurface(_surface);
        throw std::runtime_error(std::string("cannot make the software renderer: ") + SDL_GetError());
    }
    _textures = std::make_unique<SvgTextureCache>(*_renderer);
    _captions = std::make_unique<TextRasterizer>(*_renderer);
}

SceneRenderer::~SceneRenderer() {
    // Textures belong to the renderer and must go before it.
    _textures.reset();
    _captions.reset();
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
}

Vector2 SceneRenderer::ToPixels(const Camera& camera, Vector3 world) const {
    const Vector3 screen = camera.WorldToScreenPoint(world);
    // Screen y runs up from the bottom; SDL's runs down from the top.
    return {screen.x, static_cast<float>(_height) - screen.y};
}

void SceneRenderer::Draw(Scene& scene) {
    if (auto* cameras = scene.FindExtension<CameraSystem>()) {
        cameras->SetScreenSize({static_cast<float>(_width), static_cast<float>(_height)});
    }
    const Camera* camera = Camera::Main(scene);

    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    const SDL_Color background = ToSdl(camera != nullptr ? camera->BackgroundColor() : Color::Black());
    SDL_SetRenderDrawColor(_renderer, background.r, background.g, background.b, background.a);
    SDL_RenderClear(_renderer);

    if (camera != nullptr) {
        std::vector<Drawable> drawables;
        for (const auto& object : scene.Objects()) {
            if (object->IsDestroyed() || !object->ActiveInHierarchy()) {
                continue;
            }
            for (const auto& component : object->Components()) {
                auto* renderer = dynamic_cast<Renderer*>(component.get());
                if (renderer != nullptr && renderer->Enabled()) {
                    drawables.push_back({renderer, drawables.size()});
                }
            }
        }
        std::stable_sort(drawables.begin(), drawables.end(), [](const Drawable& a, const Drawable& b) {
            return a.renderer->SortingOrder() < b.renderer->SortingOrder();
        });

        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        for (const Drawable& d : drawables) {
            if (auto* sprite = dynamic_cast<SpriteRenderer*>(d.renderer)) {
                DrawSprite(*camera, *sprite, scene);
            } else if (auto* line = dynamic_cast<LineRenderer*>(d.renderer)) {
                DrawStrip(*camera, line->WorldPositions(), line->StartWidth(), line->EndWidth(),
                          line->StartColor(), line->EndColor());
            } else if (auto* trail = dynamic_cast<TrailRenderer*>(d.renderer)) {
                // The trail starts at the object and runs back through its samples, newest first.
                std::vector<Vector3> points;
                points.push_back(trail->GetTransform().Position());
                for (auto it = trail->Samples().rbegin(); it != trail->Samples().rend(); ++it) {
                    if (Vector3::Distance(it->point, points.back()) > 1e-5f) {
                        points.push_back(it->point);
                    }
                }
                DrawStrip(*camera, points, trail->StartWidth(), trail->EndWidth(), trail->StartColor(),
                          trail->EndColor());
            }
        }
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    const float canvasScale = ScreenCanvasMetrics(scene).scale;
    for (const GameObject* root : scene.RootObjects()) {
        DrawUi(*root, scene, canvasScale);
    }

    // Commands may be batched; the pixels must be in the image before anyone reads it.
    SDL_RenderFlush(_renderer);
    _textures->EndFrame();
    _captions->EndFrame();
}

SDL_FRect SceneRenderer::ToPixelRect(Bounds2D rect) const {
    return {rect.min.x, static_cast<float>(_height) - rect.max.y, rect.max.x - rect.min.x,
            rect.max.y - rect.min.y};
}

void SceneRenderer::DrawUi(const GameObject& object, Scene& scene, float canvasScale) {
    if (object.IsDestroyed() || !object.ActiveInHierarchy()) {
        return;
    }
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        const Bounds2D drawn = rect->DrawnRect();
        for (const auto& component : object.Components()) {
            if (!component->Enabled()) {
                continue;
            }
            if (const auto* image = dynamic_cast<const Platform::Image*>(component.get())) {
                DrawImage(*image, drawn, scene);
            } else if (const auto* text = dynamic_cast<const Text*>(component.get())) {
                DrawText(*text, rect->ScreenRect(), drawn, canvasScale, scene);
            }
        }
    }
    for (const Transform* child : object.GetTransform().Children()) {
        DrawUi(child->GetGameObject(), scene, canvasScale);
    }
}

void SceneRenderer::DrawImage(const Platform::Image& image, Bounds2D rect, Scene& scene) {
    const Vector2 size = rect.Size();
    const SDL_Color tint = ToSdl(image.Color());
    if (size.x < 0.5f || size.y < 0.5f || tint.a == 0) {
        return;
    }
    const SDL_FRect target = ToPixelRect(rect);
    if (image.Sprite() == nullptr) {
        SDL_SetRenderDrawColor(_renderer, tint.r, tint.g, tint.b, tint.a);
        SDL_RenderFillRectF(_renderer, &target);
        return;
    }
    std::string error;
    SDL_Texture* texture = _textures->Get(image.Sprite()->path, size.x, size.y, &error);
    if (texture == nullptr) {
        if (!error.empty() && scene.IsLive()) {
            scene.GetEngine().GetLog().Warning(error);
        }
        return;
    }
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_RenderCopyF(_renderer, texture, nullptr, &target);
}

void SceneRenderer::DrawText(const Text& text, Bounds2D layoutRect, Bounds2D drawnRect, float canvasScale,
                             Scene& scene) {
    const SDL_Color tint = ToSdl(text.GetColor());
    if (text.GetText().empty() || tint.a == 0) {
        return;
    }
    if (!_captions->HasFont() || !_captions->Problem().empty()) {
        if (!_fontProblemTold && scene.IsLive()) {
            _fontProblemTold = true;
            scene.GetEngine().GetLog().Warning(
                "[Text] " + _captions->Problem() +
                (_captions->HasFont() ? "; using the fonts that opened" : "; captions are not drawn"));
        }
        if (!_captions->HasFont()) {
            return;
        }
    }
    // Rasterised at the laid-out size; the object's scale (a pop) stretches the texture, so a
    // caption that pulses every frame is not rasterised every frame.
    const int pixelSize = WholePixels(std::round(text.FontSize() * canvasScale), MaxFontPixels);
    const int wrap = WholePixels(std::floor(layoutRect.Size().x), static_cast<int>(SvgTextureCache::MaxDrawnSide));
    const TextRasterizer::Rendered rendered =
        _captions->Get(text.GetText(), pixelSize, wrap, text.Alignment());
    if (rendered.texture == nullptr) {
        return;
    }
    const Vector2 layoutSize = layoutRect.Size();
    const Vector2 drawnSize = drawnRect.Size();
    const float sx = layoutSize.x > 0 ? drawnSize.x / layoutSize.x : 1;
    const float sy = layoutSize.y > 0 ? drawnSize.y / layoutSize.y : 1;
    const float w = static_cast<float>(rendered.width) * sx;
    const float h = static_cast<float>(rendered.height) * sy;
    if (w < 0.5f || h < 0.5f) {
        return;
    }
    // Lines stand about the rect's middle; sideways they follow the alignment.
    const float left = text.Alignment() == TextAlignment::Left    ? drawnRect.min.x
                       : text.Alignment() == TextAlignment::Right ? drawnRect.max.x - w
                                                                  : drawnRect.Center().x - w / 2;
    const Bounds2D at{{left, drawnRect.Center().y - h / 2}, {left + w, drawnRect.Center().y + h / 2}};
    const SDL_FRect target = ToPixelRect(at);
    SDL_SetTextureColorMod(rendered.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(rendered.texture, tint.a);
    SDL_RenderCopyF(_renderer, rendered.texture, nullptr, &target);
}

void SceneRenderer::DrawSprite(const Camera& camera, SpriteRenderer& sprite, Scene& scene) {
    const Sprite* image = sprite.Sprite();
    if (image == nullptr) {
        return;
    }
    const Transform& transform = sprite.GetTransform();
    const Vector3 scale = transform.LossyScale();
    const float pixelsPerUnit = static_cast<float>(_height) / (2 * camera.ViewHalfHeight());
    const Vector2 size = image->WorldSize();
    const float width = size.x * scale.x * pixelsPerUnit;
    const float height = size.y * scale.y * pixelsPerUnit;
    if (std::abs(width) < 0.5f || std::abs(height) < 0.5f) {
        return;
    }

    std::string error;
    SDL_Texture* texture = _textures->Get(image->path, std::abs(width), std::abs(height), &error);
    if (texture == nullptr) {
        if (!error.empty() && scene.IsLive()) {
            scene.GetEngine().GetLog().Warning(error);
        }
        return;
    }

    const SDL_Color tint = ToSdl(sprite.GetColor());
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);

    // A negative scale mirrors like a flip.
    const bool flipX = sprite.FlipX() != (width < 0);
    const bool flipY = sprite.FlipY() != (height < 0);
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);

    const Vector2 centre = ToPixels(camera, transform.Position());
    const SDL_FRect target{centre.x - std::abs(width) / 2, centre.y - std::abs(height) / 2, std::abs(width),
                           std::abs(height)};
    // World degrees turn counter-clockwise; SDL's turn clockwise.
    SDL_RenderCopyExF(_renderer, texture, nullptr, &target, -static_cast<double>(transform.Rotation()),
                      nullptr, static_cast<SDL_RendererFlip>(flip));
}

void SceneRenderer::DrawStrip(const Camera& camera, const std::vector<Vector3>& points, float startWidth,
                              float endWidth, Color startColor, Color endColor) {
    if (points.size() < 2) {
        return;
    }
    const float pixelsPerUnit = static_cast<float>(_height) / (2 * camera.ViewHalfHeight());

    std::vector<Vector2> pixels;
    std::vector<float> along{0};
    for (const Vector3& p : points) {
        pixels.push_back(ToPixels(camera, p));
    }
    for (size_t i = 1; i < pixels.size(); ++i) {
        along.push_back(along.back() + (pixels[i] - pixels[i - 1]).Magnitude());
    }
    const float length = along.back();
    if (length <= 0) {
        return;
    }

    auto normalOf = [&](size_t from, size_t to) -> Vector2 {
        const Vector2 d = pixels[to] - pixels[from];
        const float m = d.Magnitude();
        return m > 0 ? Vector2{-d.y / m, d.x / m} : Vector2{};
    };

    // Two vertices per point, offset along the mean of the neighbouring segments' normals so the
    // strip has no gaps at the joints.
    std::vector<SDL_Vertex> vertices;
    for (size_t i = 0; i < pixels.size(); ++i) {
        Vector2 n = i == 0                   ? normalOf(0, 1)
                    : i + 1 == pixels.size() ? normalOf(i - 1, i)
                                             : normalOf(i - 1, i) + normalOf(i, i + 1);
        const float m = n.Magnitude();
        n = m > 0 ? n * (1 / m) : Vector2{};
        const float t = along[i] / length;
        const float half = Mathf::Lerp(startWidth, endWidth, t) * pixelsPerUnit / 2;
        const SDL_Color c = ToSdl(Mix(startColor, endColor, t));
        const Vector2 a = pixels[i] + n * half;
        const Vector2 b = pixels[i] - n * half;
        vertices.push_back({{a.x, a.y}, c, {0, 0}});
        vertices.push_back({{b.x, b.y}, c, {0, 0}});
    }
    std::vector<int> indices;
    for (int i = 0; i + 1 < static_cast<int>(pixels.size()); ++i) {
        const int k = 2 * i;
        indices.insert(indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
    }
    SDL_RenderGeometry(_renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

bool SceneRenderer::SavePng(const std::string& path, std::string* error) const {
    if (IMG_SavePNG(_surface, path.c_str()) != 0) {
        if (error != nullptr) {
            *error = SDL_GetError();
        }
        return false;
    }
    return true;
}

Rgba SceneRenderer::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        throw std::out_of_range("pixel outside the image");
    }
    const auto* row =
        static_cast<const Uint8*>(_surface->pixels) + static_cast<ptrdiff_t>(y) * _surface->pitch;
    Uint32 value = 0;
    SDL_memcpy(&value, row + static_cast<ptrdiff_t>(x) * 4, sizeof value);
    Rgba out;
    SDL_GetRGBA(value, _surface->format, &out.r, &out.g, &out.b, &out.a);
    return out;
}

} // namespace Platform::Sdl
