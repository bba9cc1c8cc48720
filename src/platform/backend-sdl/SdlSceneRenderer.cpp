#include "platform/backend-sdl/SdlSceneRenderer.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderStage.h"
#include "platform/render/Sprite.h"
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

SDL_FRect ToSdl(const PixelRect& r) {
    return {r.x, r.y, r.w, r.h};
}

} // namespace

SceneRenderer::SceneRenderer(int width, int height, Options options) : _width(width), _height(height) {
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
    _ownsRenderer = true;
    Start(options);
}

SceneRenderer::Options SceneRenderer::Live(int width, int height) {
    Options o;
    o.textures.immediate = false;
    o.textures.maxBytes = std::max<int64_t>(int64_t{32} << 20, int64_t{4} * width * height * 4);
    return o;
}

SceneRenderer::SceneRenderer(SDL_Renderer& target, Options options) : _renderer(&target) {
    Start(options);
}

void SceneRenderer::Start(const Options& options) {
    SDL_RendererInfo info{};
    _driver = SDL_GetRendererInfo(_renderer, &info) == 0 && info.name != nullptr ? info.name : "unknown";
    _textures = std::make_unique<SvgTextureCache>(*_renderer, options.textures);
    _captions = std::make_unique<TextRasterizer>(*_renderer);
}

SceneRenderer::~SceneRenderer() {
    // Textures belong to the renderer and must go before it.
    _textures.reset();
    _captions.reset();
    if (_ownsRenderer) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_surface != nullptr) {
        SDL_FreeSurface(_surface);
    }
    if (_capture != nullptr) {
        SDL_FreeSurface(_capture);
    }
}

void SceneRenderer::Draw(Scene& scene) {
    if (_surface == nullptr) {
        SDL_GetRendererOutputSize(_renderer, &_width, &_height);
    }
    if (auto* cameras = scene.FindExtension<CameraSystem>()) {
        cameras->SetScreenSize({static_cast<float>(_width), static_cast<float>(_height)});
    }
    scene.Extension<RenderStage>().Build(_list, _width, _height);
    Rasterise(_list, &scene);
}

void SceneRenderer::Warn(Scene* scene, const std::string& message) const {
    if (scene != nullptr && scene->IsLive()) {
        scene->GetEngine().GetLog().Warning(message);
    }
}

void SceneRenderer::Rasterise(const DrawList& list, Scene* scene) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    const SDL_Color background = ToSdl(list.background);
    SDL_SetRenderDrawColor(_renderer, background.r, background.g, background.b, background.a);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);

    const PixelRect whole = list.Target();
    PixelRect clip = whole;
    for (const DrawCommand& c : list.commands) {
        if (!(c.clip == clip)) {
            clip = c.clip;
            if (clip == whole) {
                SDL_RenderSetClipRect(_renderer, nullptr);
            } else {
                // Whole pixels: those the clip covers at least half of.
                const int x0 = static_cast<int>(std::lround(clip.x));
                const int y0 = static_cast<int>(std::lround(clip.y));
                const SDL_Rect r{x0, y0, static_cast<int>(std::lround(clip.Right())) - x0,
                                 static_cast<int>(std::lround(clip.Bottom())) - y0};
                SDL_RenderSetClipRect(_renderer, &r);
            }
        }
        switch (c.kind) {
        case DrawKind::Sprite:
            DrawPicture(c, scene);
            break;
        case DrawKind::Strip: {
            _vertices.clear();
            for (uint32_t i = c.first; i < c.first + c.count; ++i) {
                const DrawVertex& v = list.vertices[i];
                _vertices.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {0, 0}});
            }
            SDL_RenderGeometry(_renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()), nullptr, 0);
            break;
        }
        case DrawKind::FilledRect: {
            const SDL_Color tint = ToSdl(c.tint);
            SDL_SetRenderDrawColor(_renderer, tint.r, tint.g, tint.b, tint.a);
            const SDL_FRect r = ToSdl(c.rect);
            SDL_RenderFillRectF(_renderer, &r);
            break;
        }
        case DrawKind::Text:
            DrawCaption(c, list, scene);
            break;
        }
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    // Commands may be batched; the pixels must be in the image before anyone reads it.
    SDL_RenderFlush(_renderer);
    _textures->EndFrame();
    _captions->EndFrame();
}

void SceneRenderer::DrawPicture(const DrawCommand& c, Scene* scene) {
    std::string error;
    SDL_Texture* texture = _textures->Get(c.sprite->path, c.rect.w, c.rect.h, &error);
    if (texture == nullptr) {
        if (!error.empty()) {
            Warn(scene, error);
        }
        return;
    }
    const SDL_Color tint = ToSdl(c.tint);
    const SDL_FRect target = ToSdl(c.rect);
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
    const bool turned = std::fmod(c.degrees, 360.0f) != 0;
    // An opaque picture, unfaded and upright, covers what is under it: copied, not blended (the
    // software renderer's blend is most of a full-screen backdrop's cost). Turned, its corners must
    // stay clear, so it blends.
    SDL_SetTextureBlendMode(texture, !turned && tint.a == 255 && _textures->Opaque(texture) ? SDL_BLENDMODE_NONE
                                                                                           : SDL_BLENDMODE_BLEND);
    // A texture of another size (a stand-in while its own is made) is stretched over the rect.
    if (!turned && flip == 0) {
        SDL_RenderCopyF(_renderer, texture, nullptr, &target);
    } else {
        SDL_RenderCopyExF(_renderer, texture, nullptr, &target, static_cast<double>(c.degrees), nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

void SceneRenderer::DrawCaption(const DrawCommand& c, const DrawList& list, Scene* scene) {
    if (!_captions->HasFont() || !_captions->Problem().empty()) {
        if (!_fontProblemTold && scene != nullptr && scene->IsLive()) {
            _fontProblemTold = true;
            Warn(scene, "[Text] " + _captions->Problem() +
                            (_captions->HasFont() ? "; using the fonts that opened" : "; captions are not drawn"));
        }
        if (!_captions->HasFont()) {
            return;
        }
    }
    const TextRasterizer::Rendered rendered =
        _captions->Get(list.texts[c.text], c.fontPixels, c.wrapWidth, c.alignment);
    if (rendered.texture == nullptr) {
        return;
    }
    const float w = static_cast<float>(rendered.width) * c.textScale.x;
    const float h = static_cast<float>(rendered.height) * c.textScale.y;
    if (w < 0.5f || h < 0.5f) {
        return;
    }
    // Lines stand about the rect's middle; sideways they follow the alignment.
    const float left = c.alignment == TextAlignment::Left    ? c.rect.x
                       : c.alignment == TextAlignment::Right ? c.rect.Right() - w
                                                             : c.rect.x + c.rect.w / 2 - w / 2;
    const SDL_FRect target{left, c.rect.y + c.rect.h / 2 - h / 2, w, h};
    const SDL_Color tint = ToSdl(c.tint);
    SDL_SetTextureColorMod(rendered.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(rendered.texture, tint.a);
    SDL_RenderCopyF(_renderer, rendered.texture, nullptr, &target);
}

bool SceneRenderer::Capture(std::string* error) {
    if (_surface != nullptr) {
        return true;
    }
    const auto fail = [&](const char* what) {
        if (error != nullptr) {
            *error = std::string(what) + ": " + SDL_GetError();
        }
        return false;
    };
    if (_capture == nullptr || _capture->w != _width || _capture->h != _height) {
        if (_capture != nullptr) {
            SDL_FreeSurface(_capture);
        }
        _capture = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
        if (_capture == nullptr) {
            return fail("cannot make the capture");
        }
    }
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, _capture->pixels, _capture->pitch) != 0) {
        return fail("cannot read the renderer's pixels");
    }
    return true;
}

bool SceneRenderer::SavePng(const std::string& path, std::string* error) const {
    const SDL_Surface* image = Image();
    if (image == nullptr || IMG_SavePNG(const_cast<SDL_Surface*>(image), path.c_str()) != 0) {
        if (error != nullptr) {
            *error = image == nullptr ? "nothing captured yet" : SDL_GetError();
        }
        return false;
    }
    return true;
}

Rgba SceneRenderer::PixelAt(int x, int y) const {
    const SDL_Surface* image = Image();
    if (image == nullptr || x < 0 || y < 0 || x >= image->w || y >= image->h) {
        throw std::out_of_range("pixel outside the image");
    }
    const auto* row = static_cast<const Uint8*>(image->pixels) + static_cast<ptrdiff_t>(y) * image->pitch;
    Uint32 value = 0;
    SDL_memcpy(&value, row + static_cast<ptrdiff_t>(x) * 4, sizeof value);
    Rgba out;
    SDL_GetRGBA(value, image->format, &out.r, &out.g, &out.b, &out.a);
    return out;
}

} // namespace Platform::Sdl
