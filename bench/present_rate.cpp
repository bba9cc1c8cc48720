// Counts the frames a windowed run shows: preloaded into the game, it wraps SDL_RenderPresent and
// SDL_RenderSetVSync and prints, at exit, the presents, their rate (over the whole run and after its
// first two seconds, once the pacing has settled) and the mean time spent inside a present.
//
//   cmake --build build/release --target bench_present_rate
//   SDL_RENDER_DRIVER=software LD_PRELOAD=build/release/bench/libbench_present_rate.so
//     xvfb-run -a -s "-screen 0 1280x1024x24" build/release/quillmere --seconds 6 --data-dir DIR
// (one command line)

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long presents = 0;
long settled = 0;
double first = 0;
double last = 0;
double settledFrom = 0;
double inPresent = 0;
int vsync = -1;

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Report() {
    if (presents < 2) {
        return;
    }
    std::fprintf(stderr,
                 "[present_rate] %ld presents in %.2f s: %.1f fps; after the first 2 s: %.1f fps; %.2f ms a frame "
                 "inside the present; vsync last set to %d (-1: never)\n",
                 presents, last - first, static_cast<double>(presents - 1) / (last - first),
                 settled > 1 ? static_cast<double>(settled - 1) / (last - settledFrom) : 0.0,
                 inPresent / static_cast<double>(presents) * 1000, vsync);
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); // NOLINT: the wrapped SDL function
}

} // namespace

extern "C" int SDL_RenderSetVSync(void* renderer, int on) {
    static auto real = Next<int (*)(void*, int)>("SDL_RenderSetVSync");
    vsync = on;
    return real(renderer, on);
}

extern "C" void SDL_RenderPresent(void* renderer) {
    static auto real = Next<void (*)(void*)>("SDL_RenderPresent");
    const double t = Now();
    if (presents++ == 0) {
        first = t;
        std::atexit(Report);
    }
    last = t;
    if (t - first > 2.0 && settled++ == 0) {
        settledFrom = t;
    }
    real(renderer);
    inPresent += Now() - t;
}
