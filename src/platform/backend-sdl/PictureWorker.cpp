/*
 * Rasterises SVG pictures on one background thread. Hand queues jobs and starts the thread when
 * first needed, Work turns each into a surface, Take passes the results to the caller, and
 * Finished gives back keys and surfaces. A key stays in `_busy` from Hand until Finished, or until
 * a later Hand drops its unstarted job, so a size is not made twice meanwhile. `_mutex` guards the
 * queues and flags the two sides share, and is released during slow work.
 */
#include "platform/backend-sdl/PictureWorker.h"

#include <SDL.h>
#include <SDL_image.h>

#include <utility>

namespace Platform::Sdl {

SDL_Surface* RasteriseSvg(const std::string& file, int width, int height) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (rw == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    // The SVG loader leaves the stream open, so it is closed here whether or not loading worked.
    // The caller owns the surface; null means failure.
    SDL_RWclose(rw);
    return surface;
}

// Finds a box of fully opaque pixels by cutting at most one pixel off each side, enough for a
// softened edge. A pixel inside that is not opaque, or another pixel format, gives an empty box.
PictureBox OpaqueBox(const SDL_Surface* s) {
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
    PictureBox box{0, 0, s->w, s->h};
    // Columns are tested over the full height, so a soft top row trims the sides too: 10 x 10 with
    // only that row soft gives x 1 to 9 and y 1 to 10. The end coordinates are exclusive.
    box.x0 = opaqueColumn(0) ? 0 : 1;
    box.x1 = s->w > 1 && !opaqueColumn(s->w - 1) ? s->w - 1 : s->w;
    // A single column that is not opaque ends here, with x0 = 1 and x1 = 1.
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
    return box.y0 < box.y1 ? box : PictureBox{};
}

PictureWorker::~PictureWorker() {
    if (_thread != nullptr) {
        {
            std::lock_guard lock(_mutex);
            // Set under the lock so the thread cannot miss it between testing its condition and
            // going to sleep. A job under way still finishes and lands in `_done`.
            _stop = true;
            _jobs.clear();
        }
        _wake.notify_all();
        SDL_WaitThread(_thread, nullptr);
    }
    // The thread has ended, so no lock is needed. Results nobody took are still owned here.
    for (const Done& d : _done) {
        if (d.surface != nullptr) {
            SDL_FreeSurface(d.surface);
        }
    }
    for (SDL_Surface* s : _toFree) {
        SDL_FreeSurface(s);
    }
}

bool PictureWorker::Hand(const std::vector<Job>& jobs) {
    {
        std::lock_guard lock(_mutex);
        // The new list replaces the old one. Jobs not yet started give up their keys, or the same
        // key in `jobs` would be taken for busy and skipped.
        for (const Job& j : _jobs) {
            _busy.erase(j.key);
        }
        _jobs.clear();
        for (const Job& j : jobs) {
            // The insert fails for a key being rasterised, one waiting for Finished, or a
            // duplicate in `jobs`.
            if (_busy.insert(j.key).second) {
                _jobs.push_back(j);
            }
        }
        if (_jobs.empty()) {
            return true;
        }
    }
    if (_thread == nullptr) {
        _thread = SDL_CreateThread(
            [](void* worker) {
                static_cast<PictureWorker*>(worker)->Work();
                return 0;
            },
            "pictures", this);
        if (_thread == nullptr) {
            // With no thread nothing can be under way, so clearing both lets the same keys be
            // handed over again later.
            std::lock_guard lock(_mutex);
            _jobs.clear();
            _busy.clear();
            return false;
        }
    }
    _wake.notify_one();
    return true;
}

std::vector<PictureWorker::Done> PictureWorker::Take() {
    std::lock_guard lock(_mutex);
    // The caller now owns the surfaces. Their keys remain busy until passed to Finished.
    return std::exchange(_done, {});
}

void PictureWorker::Finished(const std::vector<PictureKey>& keys, std::vector<SDL_Surface*> surfaces) {
    if (keys.empty() && surfaces.empty()) {
        return;
    }
    {
        std::lock_guard lock(_mutex);
        for (const PictureKey& k : keys) {
            _busy.erase(k);
        }
        if (_thread == nullptr) {
            // Nothing to free them on.
            for (SDL_Surface* s : surfaces) {
                SDL_FreeSurface(s);
            }
            return;
        }
        _toFree.insert(_toFree.end(), surfaces.begin(), surfaces.end());
    }
    if (!surfaces.empty()) {
        _wake.notify_one();
    }
}

void PictureWorker::Wait() {
    std::unique_lock lock(_mutex);
    // Waits for rasterising only; surfaces may still be waiting to be freed. With no thread the
    // queue is empty, so this returns at once.
    _idle.wait(lock, [this] { return _jobs.empty() && !_working; });
}

void PictureWorker::Work() {
    std::unique_lock lock(_mutex);
    std::vector<SDL_Surface*> freeing;
    for (;;) {
        // The condition is tested before sleeping, so a notify sent while the thread was busy is
        // not lost.
        _wake.wait(lock, [this] { return _stop || !_jobs.empty() || !_toFree.empty(); });
        if (_stop) {
            return;
        }
        if (!_toFree.empty()) {
            // Swapped out so the freeing runs unlocked. The loop then starts over, to see a stop
            // or more surfaces before taking a job.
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
        // Set under the same lock as the pop; otherwise Wait could see an empty queue while this
        // job is still in hand.
        _working = true;
        lock.unlock();
        // Only the file and SDL_image's own rasteriser: nothing of any renderer is touched here.
        SDL_Surface* surface = RasteriseSvg(job.key.file, job.key.width, job.key.height);
        const PictureBox opaque = surface != nullptr ? OpaqueBox(surface) : PictureBox{};
        lock.lock();
        // A failed picture is reported too, with a null surface, so that its key can still reach
        // Finished.
        _done.push_back({job, surface, opaque});
        _working = false;
        if (_jobs.empty()) {
            _idle.notify_all();
        }
    }
}

} // namespace Platform::Sdl
