#include "platform/backend-sdl/SdlSceneRenderer.h"

#include "platform/backend-sdl/TexelDraw.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/render/RenderStage.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Translations.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <limits>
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

// The whole pixels a rect covers at least half of.
SDL_Rect Pixels(const PixelRect& r) {
    const int x0 = static_cast<int>(std::lround(r.x));
    const int y0 = static_cast<int>(std::lround(r.y));
    return {x0, y0, static_cast<int>(std::lround(r.Right())) - x0, static_cast<int>(std::lround(r.Bottom())) - y0};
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
    // One screenful besides what the frame draws: what goes is made again by the worker, shown from
    // its stand-in meanwhile, so more mostly held a blend's passing sizes longer (four screenfuls,
    // with sizes kept a frame after they were replaced, peaked at 23 MB of pictures over the road
    // level in bench_render, this at 16 MB). A tiny window still keeps a few pictures besides.
    o.textures.maxBytes = std::max<int64_t>(int64_t{2} << 20, int64_t{1} * width * height * 4);
    // Stand-ins are kept for every picture the game has (3.7 MB at 128 x 128) and show only until
    // the picture's own size is made, a few frames: 96 x 96 holds 2.1 MB.
    o.textures.firstPixels = 96 * 96;
    // A large picture taken in at once (SDL clearing and filling megabytes of texture) cost its frame
    // 2 to 9 ms at 540 x 960; in bands of half a megabyte, a megabyte a frame, a frame that takes one
    // in costs about what its neighbours do.
    o.textures.bandBytes = int64_t{512} << 10;
    o.textures.uploadBytesPerFrame = int64_t{1} << 20;
    return o;
}

SceneRenderer::SceneRenderer(SDL_Renderer& target, Options options) : _renderer(&target) {
    Start(options);
}

void SceneRenderer::Start(const Options& options) {
    SDL_RendererInfo info{};
    _driver = SDL_GetRendererInfo(_renderer, &info) == 0 && info.name != nullptr ? info.name : "unknown";
    _own = _driver == "software" && options.ownDrawing;
    _readyBytes = options.readyBytes;
    SvgTextureCache::Options textures = options.textures;
    textures.texels = _own;
    _textures = std::make_unique<SvgTextureCache>(*_renderer, textures);
    _captions = std::make_unique<TextRasterizer>(*_renderer);
    _captions->KeepTexels(_own);
}

SceneRenderer::~SceneRenderer() {
    // Textures belong to the renderer and must go before it.
    _textures.reset();
    _captions.reset();
    if (_canvas != nullptr) {
        SDL_FreeSurface(_canvas);
    }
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
    if (!_textures->GetOptions().immediate && scene.IsLive()) {
        PreparePictures(scene.GetEngine().Assets());
    }
    // The engine's language picks the faces and how they are shaped; taken again when it changes.
    const auto& language = scene.GetEngine().Extension<Translations>();
    if (language.Generation() != _facesGeneration) {
        _facesGeneration = language.Generation();
        _captions->UseFaces({FontFilesFor(language.FontFile()), std::string(language.Current().script),
                             language.Current().rightToLeft});
    }
    scene.Extension<RenderStage>().Build(_list, _width, _height);
    Rasterise(_list, &scene);
}

void SceneRenderer::PreparePictures(const AssetDatabase& assets) {
    if (&assets != _picturesFrom) {
        _picturesFrom = &assets;
        _picturesSeen = 0;
    }
    _newPictures.clear();
    _picturesSeen = assets.PassedFiles<Sprite>(_picturesSeen, _newPictures);
    for (const auto& file : _newPictures) {
        _textures->Prepare(file);
    }
}

void SceneRenderer::Warn(Scene* scene, const std::string& message) const {
    if (scene != nullptr && scene->IsLive()) {
        scene->GetEngine().GetLog().Warning(message);
    }
}

PixelRect SceneRenderer::Placed(const PixelRect& rect, int textureWidth, int textureHeight) {
    const auto w = static_cast<float>(textureWidth);
    const auto h = static_cast<float>(textureHeight);
    if (!(std::abs(w - rect.w) < 1 && std::abs(h - rect.h) < 1)) {
        return rect;
    }
    // Whole pixels let either renderer copy texel for texel: no stretching, nothing skipped or doubled.
    return {std::floor(rect.x + (rect.w - w) / 2 + 0.5f), std::floor(rect.y + (rect.h - h) / 2 + 0.5f), w, h};
}

void SceneRenderer::Rasterise(const DrawList& list, Scene* scene) {
    _targetWidth = list.width;
    _targetHeight = list.height;
    if (_own) {
        RasteriseOwn(list, scene);
    } else {
        RasteriseWithSdl(list, scene);
    }
    _textures->EndFrame();
    _captions->EndFrame();
}

bool SceneRenderer::Backdrop(const DrawList& list, Scene* scene, Picture& out) {
    const PixelRect whole = list.Target();
    const auto first = list.commands.begin();
    if (first == list.commands.end() || first->kind != DrawKind::Sprite || !(first->clip == whole) ||
        !Resolve(*first, scene, out)) {
        out.image = nullptr;
        return false;
    }
    return !out.blended && !out.turned && out.at.x <= 0 && out.at.y <= 0 && out.at.Right() >= whole.w &&
           out.at.Bottom() >= whole.h;
}

void SceneRenderer::RasteriseWithSdl(const DrawList& list, Scene* scene) {
    const PixelRect whole = list.Target();
    SDL_RenderSetClipRect(_renderer, nullptr);
    // An opaque picture over the whole target first (a backdrop) leaves nothing of a clear to see.
    auto next = list.commands.begin();
    Picture first;
    if (!Backdrop(list, scene, first)) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        const SDL_Color background = ToSdl(list.background);
        SDL_SetRenderDrawColor(_renderer, background.r, background.g, background.b, background.a);
        SDL_RenderClear(_renderer);
    }
    if (first.image != nullptr) {
        DrawPicture(*next, first);
        ++next;
    }

    PixelRect clip = whole;
    for (; next != list.commands.end(); ++next) {
        const DrawCommand& c = *next;
        if (!(c.clip == clip)) {
            clip = c.clip;
            if (clip == whole) {
                SDL_RenderSetClipRect(_renderer, nullptr);
            } else {
                const SDL_Rect r = Pixels(clip);
                SDL_RenderSetClipRect(_renderer, &r);
            }
        }
        switch (c.kind) {
        case DrawKind::Sprite: {
            Picture p;
            if (Resolve(c, scene, p)) {
                DrawPicture(c, p);
            }
            break;
        }
        case DrawKind::Strip: {
            _vertices.clear();
            for (uint32_t i = c.first; i < c.first + c.count; ++i) {
                const DrawVertex& v = list.vertices[i];
                _vertices.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {0, 0}});
            }
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(_renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()), nullptr, 0);
            break;
        }
        case DrawKind::FilledRect:
            FillRect(c);
            break;
        case DrawKind::Text:
            DrawCaption(c, list, scene);
            break;
        }
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    // Commands may be batched; the pixels must be in the image before anyone reads it.
    SDL_RenderFlush(_renderer);
}

void SceneRenderer::RasteriseOwn(const DrawList& list, Scene* scene) {
    const PixelRect whole = list.Target();
    SDL_Surface* drawn = DrawnSurface();
    TexelTarget all;
    const bool direct = TargetOf(drawn, whole, all);
    if (!direct) {
        if (drawn == nullptr || list.width <= 0 || list.height <= 0) {
            return;
        }
        // The window's pixels are of another layout: drawn on a canvas of ours, converted by SDL.
        if (_canvas == nullptr || _canvas->w != list.width || _canvas->h != list.height) {
            if (_canvas != nullptr) {
                SDL_FreeSurface(_canvas);
            }
            _canvas = SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, SDL_PIXELFORMAT_RGBA32);
        }
        if (!TargetOf(_canvas, whole, all)) {
            return;
        }
    }
    auto next = list.commands.begin();
    Picture first;
    if (!Backdrop(list, scene, first)) {
        // A clear covers the whole target, whatever the clip.
        const SDL_Color background = ToSdl(list.background);
        TexelTarget everything = all;
        everything.clipX0 = 0;
        everything.clipY0 = 0;
        everything.clipX1 = everything.width;
        everything.clipY1 = everything.height;
        WriteTexels(everything, {background.r, background.g, background.b, background.a});
    }
    if (first.image != nullptr) {
        DrawPictureOwn(*next, first, all);
        ++next;
    }
    for (; next != list.commands.end(); ++next) {
        const DrawCommand& c = *next;
        TexelTarget on = all;
        const SDL_Rect clip = Pixels(c.clip);
        on.clipX0 = clip.x;
        on.clipY0 = clip.y;
        on.clipX1 = clip.x + clip.w;
        on.clipY1 = clip.y + clip.h;
        switch (c.kind) {
        case DrawKind::Sprite: {
            Picture p;
            if (Resolve(c, scene, p)) {
                DrawPictureOwn(c, p, on);
            }
            break;
        }
        case DrawKind::Strip:
            DrawStripOwn(c, list, on);
            break;
        case DrawKind::FilledRect:
            FillRectOwn(c, on);
            break;
        case DrawKind::Text:
            DrawCaptionOwn(c, list, scene, on);
            break;
        }
    }
    if (!direct) {
        SDL_SetSurfaceBlendMode(_canvas, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(_canvas, nullptr, drawn, nullptr);
    }
}

void SceneRenderer::DrawPictureOwn(const DrawCommand& c, const Picture& p, const TexelTarget& on) {
    const SDL_Surface* from = p.image->pixels.get();
    if (from == nullptr || from->w != p.width || from->h != p.height) {
        return;
    }
    const SDL_Color tint = ToSdl(c.tint);
    const TexelTint by{tint.r, tint.g, tint.b, tint.a};
    TexelPlacement at{p.at.x, p.at.y, p.at.w, p.at.h, c.degrees, c.flipX, c.flipY};
    if (!p.turned && p.stretched && !c.flipX && !c.flipY) {
        // Stretched upright over the whole pixels the rect covers at least half of, as before on SDL.
        const SDL_Rect r = Pixels(p.at);
        if (r.w <= 0 || r.h <= 0) {
            return;
        }
        at = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h), 0,
              false, false};
    }
    // A picture drawn again with the same tint (most are) is blended from texels made ready once.
    const bool ready = p.blended && int64_t{p.width} * p.height * 4 <= _readyBytes;
    const TexelSource source{static_cast<const uint8_t*>(from->pixels), from->w, from->h, from->pitch,
                             ready ? _textures->Ready(*p.image, by, on) : nullptr};
    DrawTexels(source, on, at, by, p.blended);
}

void SceneRenderer::FillRectOwn(const DrawCommand& c, TexelTarget on) {
    const SDL_Color tint = ToSdl(c.tint);
    // The pixels SDL's software fill covers: the rect's corner and sides truncated, at least one each.
    const int x = static_cast<int>(c.rect.x);
    const int y = static_cast<int>(c.rect.y);
    on.clipX0 = std::max(x, on.clipX0);
    on.clipY0 = std::max(y, on.clipY0);
    on.clipX1 = std::min(x + std::max(1, static_cast<int>(c.rect.w)), on.clipX1);
    on.clipY1 = std::min(y + std::max(1, static_cast<int>(c.rect.h)), on.clipY1);
    if (tint.a == 255) {
        WriteTexels(on, {tint.r, tint.g, tint.b, tint.a});
    } else {
        FillTexels(on, {tint.r, tint.g, tint.b, tint.a});
    }
}

void SceneRenderer::DrawStripOwn(const DrawCommand& c, const DrawList& list, const TexelTarget& on) {
    _triangles.clear();
    for (uint32_t i = c.first; i < c.first + c.count; ++i) {
        const DrawVertex& v = list.vertices[i];
        const SDL_Color colour = ToSdl(v.color);
        _triangles.push_back({v.position.x, v.position.y, {colour.r, colour.g, colour.b, colour.a}});
    }
    DrawTriangles(on, _triangles.data(), static_cast<int>(_triangles.size()));
}

bool SceneRenderer::Resolve(const DrawCommand& c, Scene* scene, Picture& out) {
    std::string error;
    out.image = _textures->Get(c.sprite->path, c.rect.w, c.rect.h, &error);
    if (out.image == nullptr || (out.image->bands.empty() && out.image->pixels == nullptr)) {
        if (!error.empty()) {
            Warn(scene, error);
        }
        return false;
    }
    out.width = out.image->width;
    out.height = out.image->height;
    out.flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
    out.turned = std::fmod(c.degrees, 360.0f) != 0;
    out.at = Placed(c.rect, out.width, out.height);
    out.stretched = !(out.at.w == static_cast<float>(out.width) && out.at.h == static_cast<float>(out.height));
    // An opaque picture, unfaded and upright, covers what is under it: copied, not blended (the
    // software renderer's blend is most of a full-screen backdrop's cost). Turned, its corners must
    // stay clear, so it blends.
    out.blended = !(!out.turned && ToSdl(c.tint).a == 255 && ShowsOnlyOpaque(out, c.clip));
    return true;
}

bool SceneRenderer::ShowsOnlyOpaque(const Picture& p, const PixelRect& clip) const {
    const SvgTextureCache::Image& image = *p.image;
    if (image.Opaque()) {
        return true;
    }
    const SvgTextureCache::Box& box = image.opaque;
    if (box.x0 >= box.x1 || box.y0 >= box.y1) {
        return false;
    }
    // A backdrop fitted into a size of another shape has a partly covered edge column, most often
    // off the target: what shows may still be all opaque. The whole pixels it touches, against the
    // opaque texels' place a pixel inside each edge trimmed (nearest sampling may reach a texel over).
    const float x0 = std::max({p.at.x, clip.x, 0.0f});
    const float y0 = std::max({p.at.y, clip.y, 0.0f});
    const float x1 = std::min({p.at.Right(), clip.Right(), static_cast<float>(_targetWidth)});
    const float y1 = std::min({p.at.Bottom(), clip.Bottom(), static_cast<float>(_targetHeight)});
    if (!(x0 < x1 && y0 < y1)) {
        return true; // nothing shows
    }
    const float sx = p.at.w / static_cast<float>(image.width);
    const float sy = p.at.h / static_cast<float>(image.height);
    const auto inside = [](float from, float to, float at, float scale, int b0, int b1, int size) {
        const float lo = b0 > 0 ? at + static_cast<float>(b0) * scale + 1 : -std::numeric_limits<float>::infinity();
        const float hi = b1 < size ? at + static_cast<float>(b1) * scale - 1 : std::numeric_limits<float>::infinity();
        return std::floor(from) >= lo && std::ceil(to) <= hi;
    };
    return inside(x0, x1, p.at.x, sx, box.x0, box.x1, image.width) &&
           inside(y0, y1, p.at.y, sy, box.y0, box.y1, image.height);
}

void SceneRenderer::DrawPicture(const DrawCommand& c, const Picture& p) {
    const SDL_Color tint = ToSdl(c.tint);
    const bool upright = !p.turned && p.flip == 0;
    const auto& bands = p.image->bands;
    const SDL_FRect target = ToSdl(p.at);
    const auto height = static_cast<double>(p.height);
    for (const SvgTextureCache::Band& band : bands) {
        SDL_SetTextureColorMod(band.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(band.texture, tint.a);
        SDL_SetTextureBlendMode(band.texture, p.blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_FRect part = target;
        if (bands.size() > 1) {
            // The band's rows of the rect, on whole pixels so each band ends where the next begins;
            // flipped upside down, the band's place is mirrored.
            const int top = (p.flip & SDL_FLIP_VERTICAL) != 0 ? p.height - band.y - band.height : band.y;
            const auto edge = [&](int texel) {
                return static_cast<float>(std::round(target.y + static_cast<double>(target.h) * texel / height));
            };
            part = {target.x, edge(top), target.w, edge(top + band.height) - edge(top)};
        }
        if (upright) {
            SDL_RenderCopyF(_renderer, band.texture, nullptr, &part);
        } else {
            // Every band turns about the picture's centre.
            const SDL_FPoint centre{target.w / 2, target.y + target.h / 2 - part.y};
            SDL_RenderCopyExF(_renderer, band.texture, nullptr, &part, static_cast<double>(c.degrees),
                              bands.size() > 1 ? &centre : nullptr, static_cast<SDL_RendererFlip>(p.flip));
        }
    }
}

SDL_Surface* SceneRenderer::DrawnSurface() const {
    if (_surface != nullptr) {
        return _surface;
    }
    // SDL's software renderer on a window draws into the window's surface, and presents it.
    SDL_Window* window = SDL_RenderGetWindow(_renderer);
    return window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
}

bool SceneRenderer::TargetOf(SDL_Surface* to, const PixelRect& clip, TexelTarget& target) const {
    if (to == nullptr || to->format->BytesPerPixel != 4 || SDL_MUSTLOCK(to)) {
        return false;
    }
    // Where each channel's byte is in a pixel.
    const auto byteOf = [](Uint32 mask, Uint8 shift) {
        if (mask == 0 || shift % 8 != 0 || (mask >> shift) != 0xff) {
            return -1;
        }
        return SDL_BYTEORDER == SDL_LIL_ENDIAN ? shift / 8 : 3 - shift / 8;
    };
    const SDL_PixelFormat& f = *to->format;
    target.r = byteOf(f.Rmask, f.Rshift);
    target.g = byteOf(f.Gmask, f.Gshift);
    target.b = byteOf(f.Bmask, f.Bshift);
    if (!KnowsLayout(target) || (f.Amask != 0 && byteOf(f.Amask, f.Ashift) != 3)) {
        return false;
    }
    target.pixels = static_cast<uint8_t*>(to->pixels);
    target.width = std::min(to->w, _targetWidth);
    target.height = std::min(to->h, _targetHeight);
    target.pitch = to->pitch;
    const SDL_Rect pixels = Pixels(clip);
    target.clipX0 = pixels.x;
    target.clipY0 = pixels.y;
    target.clipX1 = pixels.x + pixels.w;
    target.clipY1 = pixels.y + pixels.h;
    return true;
}

void SceneRenderer::FillRect(const DrawCommand& c) {
    const SDL_Color tint = ToSdl(c.tint);
    // Opaque, a fill is a plain write.
    SDL_SetRenderDrawBlendMode(_renderer, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, tint.r, tint.g, tint.b, tint.a);
    const SDL_FRect r = ToSdl(c.rect);
    SDL_RenderFillRectF(_renderer, &r);
}

bool SceneRenderer::Caption(const DrawCommand& c, const DrawList& list, Scene* scene, TextRasterizer::Rendered& out,
                            PixelRect& at) {
    if (!_captions->HasFont() || !_captions->Problem().empty()) {
        if (!_fontProblemTold && scene != nullptr && scene->IsLive()) {
            _fontProblemTold = true;
            Warn(scene, "[Text] " + _captions->Problem() +
                            (_captions->HasFont() ? "; using the fonts that opened" : "; captions are not drawn"));
        }
        if (!_captions->HasFont()) {
            return false;
        }
    }
    const std::string& text = list.texts[c.text];
    // Best fit measures in the laid-out rect, before the object's scale stretches it.
    const int layoutHeight = static_cast<int>(c.textScale.y > 0 ? c.rect.h / c.textScale.y : c.rect.h);
    const int pixels = c.minFontPixels > 0
                           ? _captions->FitSize(text, c.fontPixels, c.minFontPixels, c.wrapWidth, layoutHeight)
                           : c.fontPixels;
    out = _captions->Get(text, pixels, c.wrapWidth, c.alignment);
    if (out.texture == nullptr) {
        return false;
    }
    const float w = static_cast<float>(out.width) * c.textScale.x;
    const float h = static_cast<float>(out.height) * c.textScale.y;
    if (w < 0.5f || h < 0.5f) {
        return false;
    }
    // Lines stand about the rect's middle; sideways they follow the alignment.
    const float left = c.alignment == TextAlignment::Left    ? c.rect.x
                       : c.alignment == TextAlignment::Right ? c.rect.Right() - w
                                                             : c.rect.x + c.rect.w / 2 - w / 2;
    at = {left, c.rect.y + c.rect.h / 2 - h / 2, w, h};
    return true;
}

void SceneRenderer::DrawCaption(const DrawCommand& c, const DrawList& list, Scene* scene) {
    TextRasterizer::Rendered rendered;
    PixelRect at;
    if (!Caption(c, list, scene, rendered, at)) {
        return;
    }
    const SDL_Color tint = ToSdl(c.tint);
    const SDL_FRect target = ToSdl(at);
    SDL_SetTextureColorMod(rendered.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(rendered.texture, tint.a);
    SDL_RenderCopyF(_renderer, rendered.texture, nullptr, &target);
}

void SceneRenderer::DrawCaptionOwn(const DrawCommand& c, const DrawList& list, Scene* scene, const TexelTarget& on) {
    TextRasterizer::Rendered rendered;
    PixelRect at;
    if (!Caption(c, list, scene, rendered, at) || rendered.texels == nullptr) {
        return;
    }
    const SDL_Color tint = ToSdl(c.tint);
    // A caption is a white picture tinted.
    const SDL_Surface* t = rendered.texels;
    DrawTexels({static_cast<const uint8_t*>(t->pixels), t->w, t->h, t->pitch, nullptr}, on,
               {at.x, at.y, at.w, at.h, 0, false, false}, {tint.r, tint.g, tint.b, tint.a}, true);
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

Result<void> SceneRenderer::SavePng(const std::string& path) const {
    const SDL_Surface* image = Image();
    if (image == nullptr) {
        return Failure{"nothing captured yet"};
    }
    if (IMG_SavePNG(const_cast<SDL_Surface*>(image), path.c_str()) != 0) {
        return Failure{std::string(SDL_GetError())};
    }
    return {};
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
