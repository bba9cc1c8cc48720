#pragma once

#include "platform/backend-sdl/PictureBudget.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Thread;

namespace Platform::Sdl {

// Texels [x0, x1) x [y0, y1); empty when x0 >= x1.
struct PictureBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool operator==(const PictureBox&) const = default;
};

// The SVG `file` fitted inside width x height, keeping its aspect; null when it cannot be read or
// decoded. Only the file and SDL_image: any thread may call it.
SDL_Surface* RasteriseSvg(const std::string& file, int width, int height);
// The texels whose alpha is full: the whole picture, or all of it but an edge row or column each side
// (a drawing fitted into a size of another shape leaves a partly covered one); else none. Only RGBA32
// surfaces are looked at.
PictureBox OpaqueBox(const SDL_Surface* s);

// A thread that rasterises pictures handed to it, in the order handed; each Hand replaces what it had
// not begun. Started with the first job, stopped and waited for by the destructor. SDL's own thread:
// SDL keeps per-thread state (its error text, set by a picture that cannot be decoded) that only its
// threads give back.
class PictureWorker {
public:
    struct Job {
        PictureKey key;
        // A stand-in: fitted inside key's size keeping the picture's shape.
        bool standIn = false;
    };
    struct Done {
        Job job;
        SDL_Surface* surface = nullptr; // null when it could not be decoded
        PictureBox opaque;
    };

    PictureWorker() = default;
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // `jobs` instead of those not begun, leaving out a size queued, being made or not yet Finished.
    // False when no thread can be started (a browser build has none): nothing is queued then.
    bool Hand(const std::vector<Job>& jobs);
    // What it finished since the last call, the caller's from now on.
    std::vector<Done> Take();
    // The sizes taken (and held or dropped) may be asked for again; `surfaces` taken are freed on the
    // worker: freeing a picture of megabytes hands its pages back to the system, which costs the
    // frame that does it up to a millisecond.
    void Finished(const std::vector<PictureKey>& keys, std::vector<SDL_Surface*> surfaces);
    // Blocks until it has nothing left to make.
    void Wait();
    bool Started() const { return _thread != nullptr; }

private:
    void Work();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    std::vector<Done> _done;
    std::vector<SDL_Surface*> _toFree;
    std::set<PictureKey> _busy; // queued, being made, or finished and not yet Finished
    bool _working = false;
    bool _stop = false;
    SDL_Thread* _thread = nullptr;
};

} // namespace Platform::Sdl
