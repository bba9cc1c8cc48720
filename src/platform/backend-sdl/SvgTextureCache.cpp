#include "platform/backend-sdl/SvgTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace Platform::Sdl {

namespace {
// A drawn side (checked to be at most MaxDrawnSide) as a texture side.
int TextureSide(float pixels) {
    return std::clamp(static_cast<int>(std::ceil(pixels)), 1, SvgTextureCache::MaxSide);
}

// Whether every pixel's alpha is full; only RGBA32 surfaces (what SDL_image rasterises to) are looked at.
bool AllOpaque(const SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_RGBA32 || s->format->BytesPerPixel != 4) {
        return false;
    }
    // RGBA32 is R, G, B, A in memory on every machine.
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (row[4 * x + 3] != 255) {
                return false;
            }
        }
    }
    return true;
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
    for (auto& [key, entry] : _entries) {
        if (entry.texture != nullptr) {
            SDL_DestroyTexture(entry.texture);
        }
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

SDL_Texture* SvgTextureCache::Get(const std::filesystem::path& file, float width, float height, std::string* error) {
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
    return entry->texture;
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
    SDL_Texture* texture = Load(std::get<0>(key), std::get<1>(key), std::get<2>(key), error);
    return texture != nullptr ? Insert(key, texture, false) : nullptr;
}

SvgTextureCache::Entry* SvgTextureCache::Insert(const Key& key, SDL_Texture* texture, bool standIn) {
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    const int64_t bytes = int64_t{w} * h * 4;
    _bytes += bytes;
    if (standIn) {
        _standInBytes += bytes;
    }
    return &_entries.insert_or_assign(key, Entry{texture, _frame, bytes, standIn}).first->second;
}

bool SvgTextureCache::Holds(const std::string& name) const {
    const auto it = _entries.lower_bound(Key{name, 0, 0});
    return it != _entries.end() && std::get<0>(it->first) == name;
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

SDL_Texture* SvgTextureCache::Load(const std::filesystem::path& file, int width, int height, std::string& error) {
    ++_loads;
    SDL_Surface* surface = nullptr;
    if (width > 0) {
        SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
        if (rw != nullptr) {
            // Fits the drawing inside width x height, keeping its aspect; drawing stretches the rest.
            surface = IMG_LoadSizedSVG_RW(rw, width, height);
            SDL_RWclose(rw);
        }
    } else {
        surface = IMG_Load(file.string().c_str());
    }
    if (surface == nullptr) {
        error = "cannot decode " + file.string() + ": " + SDL_GetError();
        return nullptr;
    }
    SDL_Texture* texture = ToTexture(surface, file.string(), AllOpaque(surface), error);
    SDL_FreeSurface(surface);
    return texture;
}

SDL_Texture* SvgTextureCache::ToTexture(SDL_Surface* surface, const std::string& file, bool opaque,
                                        std::string& error) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&_renderer, surface);
    if (texture == nullptr) {
        error = "cannot make a texture of " + file + ": " + SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (opaque) {
        _opaque.insert(texture);
    }
    return texture;
}

void SvgTextureCache::Destroy(SDL_Texture* texture) {
    _opaque.erase(texture);
    SDL_DestroyTexture(texture);
}

namespace {
SDL_Surface* Rasterise(const std::string& file, int width, int height) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (rw == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return surface;
}
} // namespace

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
        const bool opaque = surface != nullptr && AllOpaque(surface);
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
    std::vector<Done> done;
    {
        std::lock_guard lock(_mutex);
        // Oldest first, up to the frame's upload; the rest stay for the next frame.
        int64_t bytes = 0;
        size_t n = 0;
        for (; n < _done.size() && bytes < _options.uploadBytesPerFrame; ++n) {
            bytes += int64_t{std::get<1>(_done[n].job.key)} * std::get<2>(_done[n].job.key) * 4;
            _busy.erase(_done[n].job.key);
        }
        done.assign(_done.begin(), _done.begin() + static_cast<ptrdiff_t>(n));
        _done.erase(_done.begin(), _done.begin() + static_cast<ptrdiff_t>(n));
    }
    std::vector<SDL_Surface*> made;
    for (const Done& d : done) {
        ++_backgroundLoads;
        const std::string& name = std::get<0>(d.job.key);
        Key key = d.job.key;
        if (d.job.standIn) {
            _prepare.erase(std::remove(_prepare.begin(), _prepare.end(), name), _prepare.end());
            if (d.surface != nullptr) {
                key = Key{name, d.surface->w, d.surface->h};
            }
        }
        // A failure leaves what is held in place: a size's stand-in, or for a stand-in the picture's
        // first draw, which reports it. A stand-in comes too late for a picture drawn meanwhile.
        if (d.surface == nullptr || (d.job.standIn ? Holds(name) : _entries.count(key) != 0)) {
            if (d.surface != nullptr) {
                made.push_back(d.surface);
            }
            continue;
        }
        std::string ignored;
        if (SDL_Texture* texture = ToTexture(d.surface, name, d.opaque, ignored)) {
            // Counts as drawn this frame: it is what the next frame will ask for.
            _takenBytes += Insert(key, texture, d.job.standIn)->bytes;
        }
        made.push_back(d.surface);
    }
    if (!made.empty()) {
        {
            std::lock_guard lock(_mutex);
            _toFree.insert(_toFree.end(), made.begin(), made.end());
        }
        _wake.notify_one();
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
            kept += it->second.bytes;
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
        Destroy(it->second.texture);
        _bytes -= it->second.bytes;
        if (it->second.standIn) {
            _standInBytes -= it->second.bytes;
        }
        _entries.erase(it);
    }
}

} // namespace Platform::Sdl
