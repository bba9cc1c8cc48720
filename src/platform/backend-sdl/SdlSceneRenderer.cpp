#include "platform/backend-sdl/SdlSceneRenderer.h"

#include "platform/backend-sdl/TexelDraw.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/render/RenderStage.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <array>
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

// As SDL's own tinting blits do it: each channel of RGBA32 `pixels` times its tint over 255. In blocks
// of a few pixels with the tints laid out alike, so the compiler does many channels at once.
void Tint(std::vector<uint8_t>& pixels, Rgba tint) {
    constexpr size_t Block = 64;
    std::array<uint16_t, Block> by{};
    for (size_t k = 0; k < Block; k += 4) {
        by[k] = tint.r;
        by[k + 1] = tint.g;
        by[k + 2] = tint.b;
        by[k + 3] = tint.a;
    }
    uint8_t* p = pixels.data();
    size_t i = 0;
    for (; i + Block <= pixels.size(); i += Block) {
        for (size_t k = 0; k < Block; ++k) {
            p[i + k] = static_cast<uint8_t>(Over255(static_cast<uint32_t>(p[i + k] * by[k])));
        }
    }
    for (; i < pixels.size(); ++i) {
        p[i] = static_cast<uint8_t>(Over255(static_cast<uint32_t>(p[i] * by[i % 4])));
    }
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
    // Four screenfuls, as screenshots keep: a floor of 32 MB doubled the pictures held at 540 x 960
    // without making a blend's frames any cheaper. A tiny window still keeps a few pictures besides.
    o.textures.maxBytes = std::max<int64_t>(int64_t{8} << 20, int64_t{4} * width * height * 4);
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
    _software = _driver == "software";
    _ownPassBytes = _software ? options.ownPassBytes : 0;
    _textures = std::make_unique<SvgTextureCache>(*_renderer, options.textures);
    _captions = std::make_unique<TextRasterizer>(*_renderer);
    _captions->KeepTexels(_ownPassBytes > 0);
}

SceneRenderer::~SceneRenderer() {
    // Textures belong to the renderer and must go before it.
    _textures.reset();
    _captions.reset();
    if (_scratch != nullptr) {
        SDL_DestroyTexture(_scratch);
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
    const PixelRect whole = list.Target();
    _targetWidth = list.width;
    _targetHeight = list.height;
    SDL_RenderSetClipRect(_renderer, nullptr);
    // An opaque picture over the whole target first (a backdrop) leaves nothing of a clear to see.
    auto next = list.commands.begin();
    Picture first;
    const bool resolved = next != list.commands.end() && next->kind == DrawKind::Sprite && next->clip == whole &&
                          Resolve(*next, scene, first);
    if (!(resolved && !first.blended && !first.turned && first.at.x <= 0 && first.at.y <= 0 &&
          first.at.Right() >= whole.w && first.at.Bottom() >= whole.h)) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        const SDL_Color background = ToSdl(list.background);
        SDL_SetRenderDrawColor(_renderer, background.r, background.g, background.b, background.a);
        SDL_RenderClear(_renderer);
    }
    if (resolved) {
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
    _textures->EndFrame();
    _captions->EndFrame();
}

bool SceneRenderer::Resolve(const DrawCommand& c, Scene* scene, Picture& out) {
    std::string error;
    out.image = _textures->Get(c.sprite->path, c.rect.w, c.rect.h, &error);
    if (out.image == nullptr || out.image->bands.empty()) {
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
    const bool tinted = (tint.r & tint.g & tint.b & tint.a) != 255;
    const auto& bands = p.image->bands;
    // Turned or flipped, a small picture is put on by our own pass from its texels, read back once a
    // size (SDL's turning is three allocating per-pixel passes).
    if (_software && !upright && int64_t{p.width} * p.height * 4 <= _ownPassBytes &&
        (p.image->pixels != nullptr || ReadTexels(*p.image)) && DrawFromTexels(c, p, {tint.r, tint.g, tint.b, tint.a})) {
        return;
    }
    // A picture in bands is turned whole from the scratch where it fits: bands turned one by one
    // about the picture's centre may leave a pixel out where two meet (none of the game's large
    // pictures is drawn turned).
    if (_software && ((p.stretched && upright) || tinted || (!upright && bands.size() > 1)) &&
        DrawThroughScratch(c, p, {tint.r, tint.g, tint.b, tint.a})) {
        return;
    }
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
        return SDL_GetRenderTarget(_renderer) == nullptr ? _surface : nullptr;
    }
    if (!_software || SDL_GetRenderTarget(_renderer) != nullptr) {
        return nullptr;
    }
    // SDL's software renderer on a window draws into the window's surface.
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

bool SceneRenderer::ReadTexels(const SvgTextureCache::Image& image) {
    // Copied plainly into the scratch and read back: the textures' own texels, once a size.
    if (!Scratch(image, image.width, image.height) || SDL_SetRenderTarget(_renderer, _scratch) != 0) {
        return false;
    }
    SDL_Surface* texels = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect whole{0, 0, image.width, image.height};
    CopyPlain(image, whole, whole);
    const bool read = texels != nullptr && SDL_RenderReadPixels(_renderer, &whole, SDL_PIXELFORMAT_RGBA32,
                                                                texels->pixels, texels->pitch) == 0;
    SDL_SetRenderTarget(_renderer, nullptr);
    if (!read) {
        SDL_FreeSurface(texels);
        return false;
    }
    _textures->Attach(image, texels);
    return true;
}

bool SceneRenderer::DrawFromTexels(const DrawCommand& c, const Picture& p, Rgba tint) {
    const SDL_Surface* from = p.image->pixels.get();
    TexelTarget target;
    if (from->w != p.width || from->h != p.height || !TargetOf(DrawnSurface(), c.clip, target)) {
        return false;
    }
    const TexelTint by{tint.r, tint.g, tint.b, tint.a};
    // A picture drawn again with the same tint (most are) is drawn from texels made ready once.
    const TexelSource source{static_cast<const uint8_t*>(from->pixels), from->w, from->h, from->pitch,
                             p.blended ? _textures->Ready(*p.image, by, target) : nullptr};
    const TexelPlacement at{p.at.x, p.at.y, p.at.w, p.at.h, c.degrees, (p.flip & SDL_FLIP_HORIZONTAL) != 0,
                            (p.flip & SDL_FLIP_VERTICAL) != 0};
    // What was drawn before must be in the pixels first.
    SDL_RenderFlush(_renderer);
    DrawTexels(source, target, at, by, p.blended);
    return true;
}

bool SceneRenderer::Scratch(const SvgTextureCache::Image& image, int width, int height) {
    if (width > _targetWidth || height > _targetHeight) {
        return false; // the scratch stays the target's size
    }
    Uint32 format = 0;
    SDL_QueryTexture(image.bands.front().texture, &format, nullptr, nullptr, nullptr);
    Uint32 scratchFormat = 0;
    int scratchWidth = 0;
    int scratchHeight = 0;
    if (_scratch != nullptr) {
        SDL_QueryTexture(_scratch, &scratchFormat, nullptr, &scratchWidth, &scratchHeight);
    }
    if (_scratch == nullptr || scratchFormat != format || scratchWidth < width || scratchHeight < height) {
        if (_scratch != nullptr) {
            SDL_DestroyTexture(_scratch);
        }
        // The target's size holds whatever shows; the picture's own format lets the copy be plain.
        _scratch = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, _targetWidth, _targetHeight);
    }
    return _scratch != nullptr;
}

void SceneRenderer::CopyPlain(const SvgTextureCache::Image& image, const SDL_Rect& source, const SDL_Rect& to) {
    for (const SvgTextureCache::Band& band : image.bands) {
        SDL_SetTextureColorMod(band.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(band.texture, 255);
        SDL_SetTextureBlendMode(band.texture, SDL_BLENDMODE_NONE);
        if (image.bands.size() == 1) {
            SDL_RenderCopy(_renderer, band.texture, &source, &to);
            return;
        }
        // The source rows in this band, and the target rows they stretch over: each band's rows end
        // where the next one's begin, so nothing is left between them.
        const int a = std::max(source.y, band.y);
        const int b = std::min(source.y + source.h, band.y + band.height);
        if (a >= b) {
            continue;
        }
        const auto row = [&](int texel) {
            return to.y + static_cast<int>(std::lround(static_cast<double>(texel - source.y) * to.h / source.h));
        };
        const int d0 = row(a);
        const int d1 = row(b);
        if (d1 <= d0) {
            continue;
        }
        const SDL_Rect from{source.x, a - band.y, source.w, b - a};
        const SDL_Rect onto{to.x, d0, to.w, d1 - d0};
        SDL_RenderCopy(_renderer, band.texture, &from, &onto);
    }
}

bool SceneRenderer::DrawThroughScratch(const DrawCommand& c, const Picture& p, Rgba tint) {
    // SDL's software renderer stretches a picture partly off the target into a temporary image of the
    // whole rect, and its stretching blend and its tinting blits are generic per-pixel loops about ten
    // times dearer than a plain blend. So an upright picture is stretched only over the part on the
    // target (the clip still applies), by plain copy into a scratch texture, tinted there by our own
    // loop, and then blended texel for texel; a turned one too large for our own pass is tinted there
    // at its own size and turned from it. False when it cannot be drawn so: SDL's own way then.
    const bool upright = !p.turned && p.flip == 0;
    const bool tinted = (tint.r & tint.g & tint.b & tint.a) != 255;
    const SDL_Rect target{0, 0, _targetWidth, _targetHeight};
    SDL_Rect shown{0, 0, p.width, p.height};
    SDL_Rect source{0, 0, p.width, p.height};
    if (!upright && (p.width > target.w || p.height > target.h)) {
        return false; // the scratch stays the target's size
    }
    if (upright) {
        const SDL_Rect whole = Pixels(p.at);
        if (whole.w <= 0 || whole.h <= 0 || SDL_IntersectRect(&whole, &target, &shown) != SDL_TRUE) {
            return true; // nothing on the target
        }
        // The texels under what shows, to the nearest texel edge.
        const double sx = static_cast<double>(p.width) / whole.w;
        const double sy = static_cast<double>(p.height) / whole.h;
        const auto edge = [](double texels) { return static_cast<int>(std::lround(texels)); };
        const int x0 = edge((shown.x - whole.x) * sx);
        const int y0 = edge((shown.y - whole.y) * sy);
        const int x1 = edge((shown.x + shown.w - whole.x) * sx);
        const int y1 = edge((shown.y + shown.h - whole.y) * sy);
        source = {std::min(x0, p.width - 1), std::min(y0, p.height - 1), std::max(1, x1 - x0), std::max(1, y1 - y0)};
        if (!p.blended && !tinted) {
            // Opaque and untinted: a plain stretch straight onto the target.
            CopyPlain(*p.image, source, shown);
            return true;
        }
    }
    Uint32 format = 0;
    SDL_QueryTexture(p.image->bands.front().texture, &format, nullptr, nullptr, nullptr);
    // Our tinting loop knows RGBA32's bytes only.
    if (tinted && format != SDL_PIXELFORMAT_RGBA32) {
        return false;
    }
    if (!Scratch(*p.image, shown.w, shown.h) || SDL_SetRenderTarget(_renderer, _scratch) != 0) {
        return false;
    }
    const SDL_Rect local{0, 0, shown.w, shown.h};
    CopyPlain(*p.image, source, local);
    if (tinted) {
        const size_t pitch = static_cast<size_t>(local.w) * 4;
        _tinting.resize(pitch * static_cast<size_t>(local.h));
        if (SDL_RenderReadPixels(_renderer, &local, SDL_PIXELFORMAT_RGBA32, _tinting.data(), static_cast<int>(pitch)) ==
            0) {
            Tint(_tinting, tint);
            SDL_UpdateTexture(_scratch, &local, _tinting.data(), static_cast<int>(pitch));
        }
    }
    // Back on the target, with its clip.
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_SetTextureColorMod(_scratch, 255, 255, 255);
    SDL_SetTextureAlphaMod(_scratch, 255);
    SDL_SetTextureBlendMode(_scratch, p.blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (upright) {
        SDL_RenderCopy(_renderer, _scratch, &local, &shown);
    } else {
        const SDL_FRect at = ToSdl(p.at);
        SDL_RenderCopyExF(_renderer, _scratch, &local, &at, static_cast<double>(c.degrees), nullptr,
                          static_cast<SDL_RendererFlip>(p.flip));
    }
    return true;
}

void SceneRenderer::FillRect(const DrawCommand& c) {
    const SDL_Color tint = ToSdl(c.tint);
    TexelTarget target;
    if (_software && tint.a != 255 && TargetOf(DrawnSurface(), c.clip, target)) {
        // SDL's software blend-fill is a generic per-pixel loop; ours does the same pixels (those SDL's
        // own fill would cover, trimmed by the clip) several bytes at once.
        const int x = static_cast<int>(c.rect.x);
        const int y = static_cast<int>(c.rect.y);
        target.clipX0 = std::max(x, target.clipX0);
        target.clipY0 = std::max(y, target.clipY0);
        target.clipX1 = std::min(x + std::max(1, static_cast<int>(c.rect.w)), target.clipX1);
        target.clipY1 = std::min(y + std::max(1, static_cast<int>(c.rect.h)), target.clipY1);
        SDL_RenderFlush(_renderer);
        FillTexels(target, {tint.r, tint.g, tint.b, tint.a});
        return;
    }
    // Opaque, a fill is a plain write.
    SDL_SetRenderDrawBlendMode(_renderer, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, tint.r, tint.g, tint.b, tint.a);
    const SDL_FRect r = ToSdl(c.rect);
    SDL_RenderFillRectF(_renderer, &r);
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
    const std::string& text = list.texts[c.text];
    // Best fit measures in the laid-out rect, before the object's scale stretches it.
    const int layoutHeight = static_cast<int>(c.textScale.y > 0 ? c.rect.h / c.textScale.y : c.rect.h);
    const int pixels = c.minFontPixels > 0
                           ? _captions->FitSize(text, c.fontPixels, c.minFontPixels, c.wrapWidth, layoutHeight)
                           : c.fontPixels;
    const TextRasterizer::Rendered rendered = _captions->Get(text, pixels, c.wrapWidth, c.alignment);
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
    TexelTarget on;
    if (rendered.texels != nullptr && TargetOf(DrawnSurface(), c.clip, on)) {
        // A caption is a white picture tinted: SDL's tinted blend is its generic per-pixel loop.
        const SDL_Surface* t = rendered.texels;
        SDL_RenderFlush(_renderer);
        DrawTexels({static_cast<const uint8_t*>(t->pixels), t->w, t->h, t->pitch, nullptr}, on,
                   {target.x, target.y, target.w, target.h, 0, false, false}, {tint.r, tint.g, tint.b, tint.a}, true);
        return;
    }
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
