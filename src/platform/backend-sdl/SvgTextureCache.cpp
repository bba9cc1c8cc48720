#include "platform/backend-sdl/SvgTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <fmt/format.h>

namespace Platform::Sdl {

namespace {

// Rows [from, to) of `surface`, copied into textures, are not read again before it is freed: the
// pages wholly inside the rows up to `to` go back to the system now, so a large picture taken in band
// by band is not held twice (its texels and the driver's copy) until its last band.
void DropRowsTaken(SDL_Surface* surface, int from, int to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(surface->pixels);
    const uintptr_t first = (start + page - 1) / page * page;
    const uintptr_t lo = std::max(first, (start + static_cast<uintptr_t>(from) * surface->pitch) / page * page);
    const uintptr_t hi = (start + static_cast<uintptr_t>(to) * surface->pitch) / page * page;
    if (hi > lo) {
        madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED);
    }
#else
    (void)surface, (void)from, (void)to;
#endif
}

// A drawn side (checked to be at most MaxDrawnSide) as a texture side.
int TextureSide(float pixels) {
    return std::clamp(static_cast<int>(std::ceil(pixels)), 1, SvgTextureCache::MaxSide);
}

} // namespace

SvgTextureCache::SvgTextureCache(SDL_Renderer& renderer, Options options)
    : _renderer(renderer), _options(options), _budget(options.maxBytes, !options.immediate) {}

SvgTextureCache::~SvgTextureCache() {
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
    bool itself = true;
    if (auto it = _entries.find(key); it != _entries.end()) {
        entry = &it->second;
    } else {
        Entry* near = nullptr;
        float stretch = 0;
        if (Key held; !_options.immediate && svg && _budget.Nearest(key, held, stretch)) {
            near = &_entries.at(held);
        }
        if (near == nullptr) {
            // The first of this picture: small enough not to stall the frame, unless immediate.
            Key first = key;
            const int64_t pixels = int64_t{key.width} * key.height;
            if (!_options.immediate && svg && pixels > _options.firstPixels) {
                const double s = std::sqrt(static_cast<double>(_options.firstPixels) / static_cast<double>(pixels));
                first = Key{name, std::max(1, static_cast<int>(key.width * s)),
                            std::max(1, static_cast<int>(key.height * s))};
            }
            std::string why;
            near = Make(first, why);
            if (near != nullptr && !_options.immediate && svg) {
                _budget.Add(first, int64_t{near->image.width} * near->image.height * 4, true);
            }
            if (near == nullptr) {
                // Whatever failed (a missing or broken file) fails at every size: one report for the file.
                TellOnce(_broken, name, why, error);
                return nullptr;
            }
            stretch = Stretch(key.width, key.height, first.width, first.height);
        }
        if (stretch > 1) {
            const auto same = std::find_if(_waiting.begin(), _waiting.end(), [&](const Wait& w) { return w.key == key; });
            if (same == _waiting.end()) {
                _waiting.push_back({key, stretch});
            }
            itself = false;
        }
        entry = near;
    }
    _budget.Use(entry->image.key, itself);
    return &entry->image;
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
    _budget.Add(key, int64_t{image.width} * image.height * 4, standIn);
    image.key = key;
    Entry entry;
    entry.image = std::move(image);
    if (const auto old = _entries.find(key); old != _entries.end()) {
        Destroy(old->second.image);
    }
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

bool SvgTextureCache::Superseded(const Key& key, const std::set<std::string>& drawn) const {
    return drawn.count(key.file) != 0 &&
           std::none_of(_waiting.begin(), _waiting.end(), [&](const Wait& w) { return w.key == key; });
}

void SvgTextureCache::Prepare(const std::filesystem::path& file) {
    if (_options.immediate || !IsSvg(file)) {
        return;
    }
    std::string name = file.string();
    if (_broken.count(name) != 0 || _budget.HoldsAny(name) || !_prepareAsked.insert(name).second) {
        return;
    }
    _prepare.push_back(std::move(name));
}

SvgTextureCache::Entry* SvgTextureCache::Load(const Key& key, std::string& error) {
    ++_loads;
    const auto& [file, width, height] = key;
    SDL_Surface* surface = width > 0 ? RasteriseSvg(file, width, height) : IMG_Load(file.c_str());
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
    if (rows < surface->h) {
        DropRowsTaken(surface, from, to);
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
    const uint64_t frame = _budget.Frame();
    const bool again = entry.askedTint == tint && entry.askedLayout == layout && entry.askedFrame + 1 >= frame;
    entry.askedTint = tint;
    entry.askedLayout = layout;
    entry.askedFrame = frame;
    if (!again) {
        return nullptr;
    }
    // A picture drawn with several steady tints at once keeps the two used last.
    constexpr size_t Kept = 2;
    if (made.size() >= Kept) {
        _budget.Grow(image.key, -static_cast<int64_t>(made.back().texels.size()) * 4);
        made.pop_back();
    }
    const SDL_Surface* s = image.pixels.get();
    Prepared p{tint, layout, {}};
    PrepareTexels({static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch, nullptr}, tint, target, p.texels);
    _budget.Grow(image.key, static_cast<int64_t>(p.texels.size()) * 4);
    made.insert(made.begin(), std::move(p));
    return made.front().texels.data();
}

void SvgTextureCache::WaitForBackground() {
    _worker.Wait();
}

void SvgTextureCache::Collect() {
    for (PictureWorker::Done& d : _worker.Take()) {
        ++_backgroundLoads;
        Key key = d.job.key;
        if (d.job.standIn) {
            _prepare.erase(std::remove(_prepare.begin(), _prepare.end(), key.file), _prepare.end());
            if (d.surface != nullptr) {
                key = Key{key.file, d.surface->w, d.surface->h};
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
    // Oldest first, as much as the frame's upload holds; the rest (and the rest of a picture's bands)
    // wait for the next frame.
    std::vector<SDL_Surface*> made;
    std::vector<Key> finished;
    // The pictures the frame drew (what is drawn from another size is marked used too), before what
    // is taken in below is marked so.
    const std::set<std::string> drawn = _taking.empty() ? std::set<std::string>{} : _budget.UsedFiles();
    // A failure leaves what is held in place: a size's stand-in, or for a stand-in the picture's first
    // draw, which reports it. A stand-in comes too late for a picture drawn meanwhile. A size the
    // frame no longer drew (a blend has moved on) is not worth its frame's upload.
    const auto wanted = [&](const Taking& t) {
        const std::string& name = t.job.key.file;
        return t.surface != nullptr &&
               !(t.job.standIn ? _budget.HoldsAny(name) : _budget.Holds(t.key) || Superseded(t.key, drawn));
    };
    const auto drop = [&](Taking& t) {
        Destroy(t.image); // the bands of one not wanted any more or that failed (nothing once held)
        if (t.surface != nullptr) {
            made.push_back(t.surface);
        }
        finished.push_back(t.job.key);
    };
    // What waits behind a large picture's bands and is no longer wanted goes now: a blend's sizes
    // would otherwise hold their megabytes for as many frames as those bands take.
    for (auto it = _taking.begin(); it != _taking.end();) {
        if (it->next == 0 && !wanted(*it)) {
            drop(*it);
            it = _taking.erase(it);
        } else {
            ++it;
        }
    }
    int64_t bytes = 0;
    while (!_taking.empty()) {
        Taking& t = _taking.front();
        const std::string& name = t.job.key.file;
        const bool want = wanted(t);
        if (want && _options.texels) {
            // The worker's picture is the texels: nothing to copy.
            const int64_t whole = int64_t{t.surface->w} * t.surface->h * 4;
            std::string ignored;
            SDL_Surface* surface = std::exchange(t.surface, nullptr);
            if (Keep(t.image, surface, name, ignored)) {
                bytes += whole;
                _takenBytes += whole;
                Insert(t.key, std::move(t.image), t.job.standIn);
                _budget.Replaced(t.key);
            }
        } else if (want) {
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
                _budget.Replaced(t.key);
            }
        }
        drop(t);
        _taking.pop_front();
    }
    // Busy until held, so the worker is not asked for a size it made and is being taken in.
    _worker.Finished(finished, std::move(made));
}

void SvgTextureCache::Hand(std::vector<Wait> wanted) {
    // The most stretched first: they look worst, and a size that keeps changing (a blend) catches up
    // where it shows most.
    std::stable_sort(wanted.begin(), wanted.end(), [](const Wait& a, const Wait& b) { return a.stretch > b.stretch; });
    // Stand-ins asked for ahead, after them; a picture drawn meanwhile has its own.
    _prepare.erase(std::remove_if(_prepare.begin(), _prepare.end(),
                                  [this](const std::string& n) { return _budget.HoldsAny(n); }),
                   _prepare.end());
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(_options.firstPixels))));
    std::vector<PictureWorker::Job> jobs;
    for (const Wait& w : wanted) {
        jobs.push_back({w.key, false});
    }
    for (const std::string& name : _prepare) {
        jobs.push_back({Key{name, side, side}, true});
    }
    if (!_worker.Hand(jobs)) {
        // No threads to be had (a browser build has none): every size is rasterised in the frame
        // that wants it from now on, as a screenshot's are.
        _prepare.clear();
        _options.immediate = true;
        _budget.KeepStandIns(false);
    }
}

void SvgTextureCache::EndFrame() {
    if (!_options.immediate) {
        Collect();
        Hand(std::move(_waiting));
    }
    _waiting.clear();
    Evict();
    _budget.EndFrame();
}

void SvgTextureCache::Evict() {
    std::vector<SDL_Surface*> texels;
    for (const Key& key : _budget.OverCap()) {
        _budget.Remove(key);
        if (const auto it = _entries.find(key); it != _entries.end()) {
            if (_worker.Started() && it->second.image.pixels != nullptr) {
                // Megabytes of texels are the worker's to free, as the pictures it made are.
                texels.push_back(it->second.image.pixels.release());
            }
            Destroy(it->second.image);
            _entries.erase(it);
        }
    }
    _worker.Finished({}, std::move(texels));
}

} // namespace Platform::Sdl
