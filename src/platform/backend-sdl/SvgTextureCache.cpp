#include "platform/backend-sdl/SvgTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <fmt/format.h>

namespace Platform::Sdl {

namespace {
// A drawn side (checked to be at most MaxDrawnSide) as a texture side.
int TextureSide(float pixels) {
    return std::clamp(static_cast<int>(std::ceil(pixels)), 1, SvgTextureCache::MaxSide);
}

// The texels whose alpha is full: the whole picture, or all of it but an edge row or column each side
// (a drawing fitted into a size of another shape leaves a partly covered one); else none. Only RGBA32
// surfaces (what SDL_image rasterises to) are looked at.
SvgTextureCache::Box OpaqueBox(const SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_RGBA32 || s->format->BytesPerPixel != 4 || s->w <= 0 || s->h <= 0) {
        return {};
    }
    // RGBA32 is R, G, B, A in memory on every machine.
    const auto alpha = [s](int x, int y) {
        return static_cast<const Uint8*>(s->pixels)[static_cast<ptrdiff_t>(y) * s->pitch + 4 * x + 3];
    };
    const auto opaqueRow = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            if (alpha(x, y) != 255) {
                return false;
            }
        }
        return true;
    };
    const auto opaqueColumn = [&](int x) {
        for (int y = 0; y < s->h; ++y) {
            if (alpha(x, y) != 255) {
                return false;
            }
        }
        return true;
    };
    SvgTextureCache::Box box{0, 0, s->w, s->h};
    box.x0 = opaqueColumn(0) ? 0 : 1;
    box.x1 = s->w > 1 && !opaqueColumn(s->w - 1) ? s->w - 1 : s->w;
    if (box.x0 >= box.x1) {
        return {};
    }
    box.y0 = opaqueRow(0, box.x0, box.x1) ? 0 : 1;
    box.y1 = s->h > 1 && !opaqueRow(s->h - 1, box.x0, box.x1) ? s->h - 1 : s->h;
    for (int y = box.y0; y < box.y1; ++y) {
        if (!opaqueRow(y, box.x0, box.x1)) {
            return {};
        }
    }
    return box.y0 < box.y1 ? box : SvgTextureCache::Box{};
}

// The SVG `file` fitted inside width x height, keeping its aspect (drawing stretches the rest); null
// when it cannot be read or decoded. Only the file and SDL_image: the worker may call it.
SDL_Surface* Rasterise(const std::string& file, int width, int height) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (rw == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return surface;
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
    if (_worker != nullptr) {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
            _jobs.clear();
        }
        _wake.notify_all();
        SDL_WaitThread(_worker, nullptr);
    }
    for (const Done& d : _done) {
        if (d.surface != nullptr) {
            SDL_FreeSurface(d.surface);
        }
    }
    for (SDL_Surface* s : _toFree) {
        SDL_FreeSurface(s);
    }
    for (Taking& t : _taking) {
        Destroy(t.image);
        if (t.surface != nullptr) {
            SDL_FreeSurface(t.surface);
        }
    }
    for (auto& [key, entry] : _entries) {
        Destroy(entry.image);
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

const SvgTextureCache::Image* SvgTextureCache::Get(const std::filesystem::path& file, float width, float height, std::string* error) {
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
        auto [near, stretch] = !_options.immediate && svg ? Nearest(key) : std::pair<Entry*, float>{};
        if (near == nullptr) {
            // The first of this picture: small enough not to stall the frame, unless immediate.
            Key first = key;
            const int64_t pixels = int64_t{std::get<1>(key)} * std::get<2>(key);
            if (!_options.immediate && svg && pixels > _options.firstPixels) {
                const double s = std::sqrt(static_cast<double>(_options.firstPixels) / static_cast<double>(pixels));
                first = Key{name, std::max(1, static_cast<int>(std::get<1>(key) * s)),
                            std::max(1, static_cast<int>(std::get<2>(key) * s))};
            }
            std::string why;
            near = Make(first, why);
            if (near != nullptr && !_options.immediate && svg) {
                near->standIn = true;
                _standInBytes += near->bytes;
            }
            if (near == nullptr) {
                // Whatever failed (a missing or broken file) fails at every size: one report for the file.
                TellOnce(_broken, name, why, error);
                return nullptr;
            }
            stretch = Stretch(std::get<1>(key), std::get<2>(key), std::get<1>(first), std::get<2>(first));
        }
        if (stretch > 1) {
            const auto same = std::find_if(_waiting.begin(), _waiting.end(), [&](const Wait& w) { return w.key == key; });
            if (same == _waiting.end()) {
                _waiting.push_back({key, stretch});
            }
        }
        entry = near;
    }
    entry->lastUsed = _frame;
    return &entry->image;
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
    if (_options.immediate) {
        // Room first: a frame of new sizes (a zoom) would otherwise hold the last frame's pictures
        // and its own until it ends. Whatever goes is made again exactly if it is drawn again; in the
        // background a picture missing mid-frame would show a stand-in, so there the frame's end decides.
        Evict();
    }
    return Load(key, error);
}

void SvgTextureCache::FreeSurface::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

SvgTextureCache::Entry* SvgTextureCache::Insert(const Key& key, Image image, bool standIn) {
    const int64_t bytes = int64_t{image.width} * image.height * 4;
    _bytes += bytes;
    if (standIn) {
        _standInBytes += bytes;
    }
    image.key = key;
    Entry entry;
    entry.image = std::move(image);
    entry.lastUsed = _frame;
    entry.bytes = bytes;
    entry.standIn = standIn;
    return &_entries.insert_or_assign(key, std::move(entry)).first->second;
}

const SvgTextureCache::Image* SvgTextureCache::Held(const std::filesystem::path& file, int width, int height) const {
    const auto it = _entries.find(Key{file.string(), width, height});
    return it != _entries.end() ? &it->second.image : nullptr;
}

int SvgTextureCache::BandCount() const {
    size_t n = 0;
    for (const auto& [key, entry] : _entries) {
        n += entry.image.bands.size();
    }
    return static_cast<int>(n);
}

bool SvgTextureCache::Holds(const std::string& name) const {
    const auto it = _entries.lower_bound(Key{name, 0, 0});
    return it != _entries.end() && std::get<0>(it->first) == name;
}

bool SvgTextureCache::Superseded(const Key& key, const std::set<std::string>& drawn) const {
    return drawn.count(std::get<0>(key)) != 0 &&
           std::none_of(_waiting.begin(), _waiting.end(), [&](const Wait& w) { return w.key == key; });
}

void SvgTextureCache::Prepare(const std::filesystem::path& file) {
    if (_options.immediate || !IsSvg(file)) {
        return;
    }
    std::string name = file.string();
    if (_broken.count(name) != 0 || Holds(name) || !_prepareAsked.insert(name).second) {
        return;
    }
    _prepare.push_back(std::move(name));
}

SvgTextureCache::Entry* SvgTextureCache::Load(const Key& key, std::string& error) {
    ++_loads;
    const auto& [file, width, height] = key;
    SDL_Surface* surface = width > 0 ? Rasterise(file, width, height) : IMG_Load(file.c_str());
    if (surface == nullptr) {
        error = "cannot decode " + file + ": " + SDL_GetError();
        return nullptr;
    }
    Image image;
    image.width = surface->w;
    image.height = surface->h;
    image.opaque = OpaqueBox(surface);
    if (_options.texels) {
        return Keep(image, surface, file, error) ? Insert(key, std::move(image), false) : nullptr;
    }
    const bool made = AddBands(image, surface, 0, surface->h, file, error);
    SDL_FreeSurface(surface);
    return made ? Insert(key, std::move(image), false) : nullptr;
}

bool SvgTextureCache::Keep(Image& image, SDL_Surface* surface, const std::string& file, std::string& error) {
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        // A bitmap may come in any layout; our passes read RGBA32.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (converted == nullptr) {
            error = "cannot convert the pixels of " + file + ": " + SDL_GetError();
            return false;
        }
        surface = converted;
        image.opaque = OpaqueBox(surface);
    }
    image.pixels.reset(surface);
    return true;
}

int SvgTextureCache::BandRows(int width, int height) const {
    if (_options.immediate || _options.bandBytes <= 0 || width <= 0 || height <= 1) {
        return std::max(1, height);
    }
    return static_cast<int>(std::clamp<int64_t>(_options.bandBytes / (int64_t{width} * 4), 1, height));
}

bool SvgTextureCache::AddBands(Image& image, SDL_Surface* surface, int from, int to, const std::string& file,
                               std::string& error) {
    const size_t had = image.bands.size();
    const int rows = BandRows(surface->w, surface->h);
    for (int y = from; y < to; y += rows) {
        const int h = std::min(rows, to - y);
        SDL_Texture* texture = nullptr;
        if (y == 0 && h == surface->h) {
            texture = SDL_CreateTextureFromSurface(&_renderer, surface);
        } else if (SDL_Surface* part = SDL_CreateRGBSurfaceWithFormatFrom(
                       static_cast<Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch, surface->w,
                       h, surface->format->BitsPerPixel, surface->pitch, surface->format->format)) {
            // A view of the rows, not a copy.
            texture = SDL_CreateTextureFromSurface(&_renderer, part);
            SDL_FreeSurface(part);
        }
        if (texture == nullptr) {
            error = "cannot make a texture of " + file + ": " + SDL_GetError();
            for (size_t i = had; i < image.bands.size(); ++i) {
                SDL_DestroyTexture(image.bands[i].texture);
            }
            image.bands.resize(had);
            return false;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        if (rows < surface->h) {
            // Sampled between texels, a band's edge would blend with nothing instead of the next band.
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        }
        image.bands.push_back({texture, y, h});
    }
    return true;
}

void SvgTextureCache::Destroy(Image& image) {
    for (const Band& b : image.bands) {
        SDL_DestroyTexture(b.texture);
    }
    image.bands.clear();
    image.pixels.reset();
}

int64_t SvgTextureCache::HeldBytes(const Entry& entry) {
    int64_t bytes = entry.bytes;
    for (const Prepared& p : entry.prepared) {
        bytes += static_cast<int64_t>(p.texels.size()) * 4;
    }
    return bytes;
}

const uint32_t* SvgTextureCache::Ready(const Image& image, TexelTint tint, const TexelTarget& target) {
    const auto found = _entries.find(image.key);
    if (image.pixels == nullptr || found == _entries.end() || &found->second.image != &image) {
        return nullptr;
    }
    Entry& entry = found->second;
    const int layout = target.r | target.g << 2 | target.b << 4;
    auto& made = entry.prepared;
    for (auto it = made.begin(); it != made.end(); ++it) {
        if (it->tint == tint && it->layout == layout) {
            std::rotate(made.begin(), it, it + 1);
            return made.front().texels.data();
        }
    }
    const bool again = entry.askedTint == tint && entry.askedLayout == layout && entry.askedFrame + 1 >= _frame;
    entry.askedTint = tint;
    entry.askedLayout = layout;
    entry.askedFrame = _frame;
    if (!again) {
        return nullptr;
    }
    // A picture drawn with several steady tints at once keeps the two used last.
    constexpr size_t Kept = 2;
    if (made.size() >= Kept) {
        _bytes -= static_cast<int64_t>(made.back().texels.size()) * 4;
        made.pop_back();
    }
    const SDL_Surface* s = image.pixels.get();
    Prepared p{tint, layout, {}};
    PrepareTexels({static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch, nullptr}, tint, target, p.texels);
    _bytes += static_cast<int64_t>(p.texels.size()) * 4;
    made.insert(made.begin(), std::move(p));
    return made.front().texels.data();
}

void SvgTextureCache::Work() {
    std::unique_lock lock(_mutex);
    std::vector<SDL_Surface*> freeing;
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_jobs.empty() || !_toFree.empty(); });
        if (_stop) {
            return;
        }
        if (!_toFree.empty()) {
            freeing.swap(_toFree);
            lock.unlock();
            for (SDL_Surface* s : freeing) {
                SDL_FreeSurface(s);
            }
            freeing.clear();
            lock.lock();
            continue;
        }
        const Job job = _jobs.front();
        _jobs.pop_front();
        _working = true;
        lock.unlock();
        // Only the file and SDL_image's own rasteriser: nothing of the renderer is touched here.
        SDL_Surface* surface = Rasterise(std::get<0>(job.key), std::get<1>(job.key), std::get<2>(job.key));
        const Box opaque = surface != nullptr ? OpaqueBox(surface) : Box{};
        lock.lock();
        _done.push_back({job, surface, opaque});
        _working = false;
        if (_jobs.empty()) {
            _idle.notify_all();
        }
    }
}

void SvgTextureCache::WaitForBackground() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && !_working; });
}

void SvgTextureCache::Collect() {
    {
        std::lock_guard lock(_mutex);
        for (const Done& d : _done) {
            ++_backgroundLoads;
            Key key = d.job.key;
            if (d.job.standIn) {
                _prepare.erase(std::remove(_prepare.begin(), _prepare.end(), std::get<0>(key)), _prepare.end());
                if (d.surface != nullptr) {
                    key = Key{std::get<0>(key), d.surface->w, d.surface->h};
                }
            }
            Image image;
            if (d.surface != nullptr) {
                image.width = d.surface->w;
                image.height = d.surface->h;
                image.opaque = d.opaque;
            }
            _taking.push_back({d.job, std::move(key), d.surface, std::move(image), 0});
        }
        _done.clear();
    }
    // Oldest first, as much as the frame's upload holds; the rest (and the rest of a picture's bands)
    // wait for the next frame.
    std::vector<SDL_Surface*> made;
    std::vector<Key> finished;
    // The pictures the frame drew (what is drawn from another size is marked used too), before what
    // is taken in below is marked so.
    std::set<std::string> drawn;
    if (!_taking.empty()) {
        for (const auto& [key, entry] : _entries) {
            if (entry.lastUsed == _frame) {
                drawn.insert(std::get<0>(key));
            }
        }
    }
    int64_t bytes = 0;
    while (!_taking.empty()) {
        Taking& t = _taking.front();
        const std::string& name = std::get<0>(t.job.key);
        // A failure leaves what is held in place: a size's stand-in, or for a stand-in the picture's
        // first draw, which reports it. A stand-in comes too late for a picture drawn meanwhile.
        // A size the frame no longer drew (a blend has moved on) is not worth its frame's upload.
        const bool wanted = t.surface != nullptr &&
                            !(t.job.standIn ? Holds(name) : _entries.count(t.key) != 0 || Superseded(t.key, drawn));
        if (wanted && _options.texels) {
            // The worker's picture is the texels: nothing to copy.
            const int64_t whole = int64_t{t.surface->w} * t.surface->h * 4;
            std::string ignored;
            SDL_Surface* surface = std::exchange(t.surface, nullptr);
            if (Keep(t.image, surface, name, ignored)) {
                bytes += whole;
                _takenBytes += whole;
                Insert(t.key, std::move(t.image), t.job.standIn);
            }
        } else if (wanted) {
            const int to = std::min(t.surface->h, t.next + BandRows(t.surface->w, t.surface->h));
            const int64_t band = int64_t{t.surface->w} * (to - t.next) * 4;
            if (bytes > 0 && bytes + band > _options.uploadBytesPerFrame) {
                break; // at least one band a frame, more while they fit
            }
            std::string ignored;
            if (AddBands(t.image, t.surface, t.next, to, name, ignored)) {
                bytes += band;
                _takenBytes += band;
                t.next = to;
                if (t.next < t.surface->h) {
                    continue;
                }
                // Counts as drawn this frame: it is what the next frame will ask for.
                Insert(t.key, std::move(t.image), t.job.standIn);
            }
        }
        Destroy(t.image); // the bands of one not wanted any more or that failed (nothing once held)
        if (t.surface != nullptr) {
            made.push_back(t.surface);
        }
        finished.push_back(t.job.key);
        _taking.pop_front();
    }
    if (!made.empty() || !finished.empty()) {
        {
            std::lock_guard lock(_mutex);
            // Busy until held, so the worker is not asked for a size it made and is being taken in.
            for (const Key& k : finished) {
                _busy.erase(k);
            }
            _toFree.insert(_toFree.end(), made.begin(), made.end());
        }
        if (!made.empty()) {
            _wake.notify_one();
        }
    }
}

void SvgTextureCache::Hand(std::vector<Wait> wanted) {
    // The most stretched first: they look worst, and a size that keeps changing (a blend) catches up
    // where it shows most.
    std::stable_sort(wanted.begin(), wanted.end(), [](const Wait& a, const Wait& b) { return a.stretch > b.stretch; });
    // Stand-ins asked for ahead, after them; a picture drawn meanwhile has its own.
    _prepare.erase(std::remove_if(_prepare.begin(), _prepare.end(), [this](const std::string& n) { return Holds(n); }),
                   _prepare.end());
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(_options.firstPixels))));
    {
        std::lock_guard lock(_mutex);
        for (const Job& j : _jobs) {
            _busy.erase(j.key);
        }
        _jobs.clear();
        for (const Wait& w : wanted) {
            if (_busy.insert(w.key).second) {
                _jobs.push_back({w.key, false});
            }
        }
        for (const std::string& name : _prepare) {
            Key box{name, side, side};
            if (_busy.insert(box).second) {
                _jobs.push_back({std::move(box), true});
            }
        }
        if (_jobs.empty()) {
            return;
        }
    }
    if (_worker == nullptr) {
        _worker = SDL_CreateThread(
            [](void* cache) {
                static_cast<SvgTextureCache*>(cache)->Work();
                return 0;
            },
            "pictures", this);
        if (_worker == nullptr) {
            // No threads to be had (a browser build has none): every size is rasterised in the
            // frame that wants it from now on, as a screenshot's are.
            std::lock_guard lock(_mutex);
            _jobs.clear();
            _busy.clear();
            _prepare.clear();
            _options.immediate = true;
            return;
        }
    }
    _wake.notify_one();
}

void SvgTextureCache::EndFrame() {
    if (!_options.immediate) {
        Collect();
        Hand(std::move(_waiting));
    }
    _waiting.clear();
    Evict();
    ++_frame;
}

void SvgTextureCache::Evict() {
    // Rasterising every size when asked, a stand-in stands in for nothing.
    const bool keepStandIns = !_options.immediate;
    if (_bytes - (keepStandIns ? _standInBytes : 0) <= _options.maxBytes) {
        return;
    }
    std::vector<std::map<Key, Entry>::iterator> old;
    int64_t kept = keepStandIns ? _standInBytes : 0;
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (keepStandIns && it->second.standIn) {
            continue;
        }
        if (it->second.lastUsed == _frame) {
            kept += HeldBytes(it->second);
        } else {
            old.push_back(it);
        }
    }
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    // What this frame drew stays whatever it weighs; the cap is on what is kept besides.
    for (auto& it : old) {
        if (_bytes <= _options.maxBytes + kept) {
            break;
        }
        _bytes -= HeldBytes(it->second);
        Destroy(it->second.image);
        if (it->second.standIn) {
            _standInBytes -= it->second.bytes;
        }
        _entries.erase(it);
    }
}

} // namespace Platform::Sdl
