// Two cases.
//
// Busy frame: one frame offscreen with 400 sprites from a few SVGs, 20 lines, 4 trails and 12 captions
// at 540 x 960, drawn through our scene renderer and, in the same run, the same textures and strips
// drawn by a plain SDL loop with the same software renderer. Prints milliseconds per frame for each and
// their ratio, best of the repeats.
//
// Shipped level: the first level played through assets/input/level-road.txt (seed 5) at the runner's
// frame rate, every frame drawn at 540 x 960 (or --size) on the software renderer. Prints the steady
// frame (median of the frames outside camera blends), the dearest frame inside and outside blends, how
// many frames cost more than 2 ms over the steady one, the most rasterisations in a frame and the peak
// picture memory. Also the steady frame's CPU time summed over every thread of the process (the
// driver's, the picture worker's), a figure of the work less at the mercy of other load than the wall
// time. BENCH_RENDER_CSV=FILE writes each frame's figures; BENCH_RENDER_DUMP_FRAME=N times each command
// of frame N alone.
//
//   cmake --preset release && cmake --build build/release --target bench_render
//   ./build/release/bench/bench_render [--frames N] [--repeats R] [--size WxH] [--seconds S] [--only busy|level]
//       [--pictures background|immediate] [--target image|window] [--player script|bot]
//
// --player bot plays the level by the game's own autoplay bot instead of the recorded input, whose
// taps are window pixels of 540 x 960: at another size (a phone's 1170 x 2532) they miss the buttons,
// so that is the default there. The bot plays one level, to its win, and the run ends a second later.
//
// --target window draws the level on a hidden window's accelerated renderer (SDL's offscreen video
// driver, Mesa through EGL) instead of the software image, each frame timed until its pixels are drawn.
//
// Our layer's own cost in the busy frame: the render stage's list (walking the registered renderers,
// sorting, culling, everything in pixels) timed apart from rasterising it. Under callgrind, where timing
// is noisy, count each apart:
//
//   valgrind --tool=callgrind --toggle-collect='Platform::RenderStage::Build*'
//       ./build/release/bench/bench_render --only busy --frames 20 --repeats 1
//   valgrind --tool=callgrind --toggle-collect='Platform::Sdl::SceneRenderer::Rasterise*' ...

#include "app/InputScript.h"
#include "autoplay/Autoplayer.h"
#include "game/GameComponents.h"
#include "platform/Runtime.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawList.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderStage.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "Timing.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Platform;
namespace fs = std::filesystem;

constexpr int Width = 540;
constexpr int Height = 960;
constexpr int SpriteCount = 400;
constexpr int LineCount = 20;
constexpr int TrailCount = 4;
constexpr int CaptionCount = 12;
constexpr float OrthoSize = 5;
constexpr float PixelsPerUnit = Height / (2 * OrthoSize);
// A few scales only, so both sides rasterise each SVG at a handful of sizes.
constexpr std::array<float, 3> Scales{0.4f, 0.6f, 0.9f};

const std::array<const char*, 5> Svgs{
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><circle cx="50" cy="50" r="45" fill="#e84a5f"/><circle cx="35" cy="40" r="8" fill="#fff"/><circle cx="65" cy="40" r="8" fill="#fff"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect x="10" y="10" width="80" height="80" rx="15" fill="#2a9d8f" stroke="#264653" stroke-width="6"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><polygon points="50,5 95,95 5,95" fill="#f4a261"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><path d="M50 90 C10 60 10 20 50 35 C90 20 90 60 50 90Z" fill="#9b5de5"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><ellipse cx="50" cy="50" rx="45" ry="25" fill="#00bbf9" opacity="0.8"/><line x1="10" y1="50" x2="90" y2="50" stroke="#003049" stroke-width="4"/></svg>)",
};

uint32_t seed = 2024;
float Random01() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}
float Range(float lo, float hi) {
    return lo + (hi - lo) * Random01();
}

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// What the plain loop needs: everything already in pixels.
struct PlainSprite {
    SDL_Texture* texture;
    SDL_FRect target;
    double degrees;
};
struct PlainStrip {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

Vector2 ToPixels(const Camera& camera, Vector3 world) {
    const Vector3 s = camera.WorldToScreenPoint(world);
    return {s.x, static_cast<float>(Height) - s.y};
}

// The same strip geometry as a backend would make, built once up front.
PlainStrip MakeStrip(const Camera& camera, const std::vector<Vector3>& points, float startWidth,
                     float endWidth, Color startColor, Color endColor) {
    PlainStrip strip;
    std::vector<Vector2> px;
    for (const Vector3& p : points) {
        px.push_back(ToPixels(camera, p));
    }
    std::vector<float> along{0};
    for (size_t i = 1; i < px.size(); ++i) {
        along.push_back(along.back() + (px[i] - px[i - 1]).Magnitude());
    }
    const float length = std::max(along.back(), 1e-6f);
    auto normalOf = [&](size_t a, size_t b) -> Vector2 {
        const Vector2 d = px[b] - px[a];
        const float m = d.Magnitude();
        return m > 0 ? Vector2{-d.y / m, d.x / m} : Vector2{};
    };
    for (size_t i = 0; i < px.size(); ++i) {
        Vector2 n = i == 0               ? normalOf(0, 1)
                    : i + 1 == px.size() ? normalOf(i - 1, i)
                                         : normalOf(i - 1, i) + normalOf(i, i + 1);
        const float m = n.Magnitude();
        n = m > 0 ? n * (1 / m) : Vector2{};
        const float t = along[i] / length;
        const float half = (startWidth + (endWidth - startWidth) * t) * PixelsPerUnit / 2;
        const Color c{
            startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
            startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t};
        const SDL_Color sc = ToSdl(c);
        const Vector2 a = px[i] + n * half;
        const Vector2 b = px[i] - n * half;
        strip.vertices.push_back({{a.x, a.y}, sc, {0, 0}});
        strip.vertices.push_back({{b.x, b.y}, sc, {0, 0}});
    }
    for (int i = 0; i + 1 < static_cast<int>(px.size()); ++i) {
        const int k = 2 * i;
        strip.indices.insert(strip.indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
    }
    return strip;
}

template <class F> double MillisPerFrame(int frames, F&& frame) {
    return Bench::TimePerCall<std::milli>(frames, [&frame](int) { frame(); });
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The shipped level as the runner plays it headless, drawn every frame.
// A hidden window of SDL's offscreen video driver with its accelerated renderer (Mesa's, through EGL),
// as the game's window draws; null with the reason on stderr when there is none.
struct HiddenWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    HiddenWindow(int width, int height) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 ||
            (window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN)) == nullptr ||
            (renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) == nullptr) {
            std::fprintf(stderr, "no accelerated renderer: %s\n", SDL_GetError());
        }
    }
    ~HiddenWindow() {
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;
};

int LevelCase(const fs::path& root, int width, int height, double seconds, bool immediate, bool onWindow,
              bool byBot) {
    const fs::path assets = QUILLMERE_SOURCE_ASSETS;
    const auto script =
        Quillmere::App::LoadInputScript(assets / "input" / "level-road.txt", Width, Height);
    if (!byBot && !script.error.empty()) {
        std::fprintf(stderr, "%s\n", script.error.c_str());
        return 1;
    }
    const char* dump = std::getenv("BENCH_RENDER_DUMP_FRAME");
    const int dumpFrame = dump != nullptr ? std::atoi(dump) : -1;
    Runtime::Options options;
    options.assetsRoot = assets;
    options.dataDirectory = root / "level-data";
    options.registerComponents = Quillmere::RegisterGameComponents;
    options.registerAssets = Quillmere::RegisterGameAssets;
    options.engine.errorPolicy = ErrorPolicy::Log;
    options.engine.seed = 5;
    Runtime runtime(options);
    Engine& engine = runtime.GetEngine();
    engine.Scenes().LoadScene(0);
    const Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
    std::unique_ptr<Quillmere::Autoplay::Autoplayer> bot;
    double end = seconds > 0 ? seconds : script.events.back().time + 3.0;
    if (byBot) {
        Quillmere::Autoplay::Autoplayer::Settings settings;
        settings.seed = 5;
        bot = std::make_unique<Quillmere::Autoplay::Autoplayer>(
            engine, engine.Extension<Input>().MakeSource<ScriptedInputSource>(), settings);
        end = seconds > 0 ? seconds : 600.0; // the bot's win ends it sooner
    } else {
        engine.Extension<Input>().MakeSource<TimedInputSource>(engine, screen, script.events);
    }
    double finishedAt = -1;

    // As the window draws (pictures at a new size made in the background), on the software renderer.
    Sdl::SceneRenderer::Options drawing = Sdl::SceneRenderer::Live(width, height);
    drawing.textures.immediate = immediate;
    std::unique_ptr<HiddenWindow> hidden;
    std::unique_ptr<Sdl::SceneRenderer> made;
    if (onWindow) {
        hidden = std::make_unique<HiddenWindow>(width, height);
        if (hidden->renderer == nullptr) {
            return 1;
        }
        made = std::make_unique<Sdl::SceneRenderer>(*hidden->renderer, drawing);
    } else {
        made = std::make_unique<Sdl::SceneRenderer>(width, height, drawing);
    }
    Sdl::SceneRenderer& renderer = *made;
    struct Frame {
        double ms;
        int loads;
        bool blending;
        double cpuMs; // CPU time of every thread of the process meanwhile: the driver's, the worker's
        int64_t takenBytes; // of the worker's pictures made into textures at the frame's end
        // CPU time of the drawing thread alone, the kernel's work for it (page faults) included: not
        // the time other work on the machine took from it, nor the worker's.
        double ownCpuMs;
    };
    const auto cpuNow = [](clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    std::vector<Frame> frames;
    int64_t peakBytes = 0;
    while (engine.GetClock().time < end) {
        Scene* scene = engine.ActiveScene();
        if (scene == nullptr) {
            break;
        }
        scene->Extension<CameraSystem>().SetScreenSize(screen);
        const int fps = engine.GetClock().targetFrameRate > 0 ? engine.GetClock().targetFrameRate : 60;
        if (bot != nullptr) {
            if (bot->Finished() && finishedAt < 0) {
                finishedAt = engine.GetClock().time;
                end = std::min(end, finishedAt + 1.0);
            }
            bot->BeforeFrame(1.0f / static_cast<float>(fps));
        }
        engine.Frame(1.0f / static_cast<float>(fps));
        scene = engine.ActiveScene();
        const Camera* camera = Camera::Main(*scene);
        const auto* brain = camera != nullptr ? camera->GetGameObject().GetComponent<CameraBrain>() : nullptr;
        const int loadsBefore = renderer.Textures().Loads();
        const int64_t takenBefore = renderer.Textures().TakenBytes();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuNow();
        const double ownStart = cpuNow(CLOCK_THREAD_CPUTIME_ID);
        renderer.Draw(*scene);
        if (onWindow) {
            // Waits for the driver to have drawn it: reading a pixel back cannot run ahead of the frame.
            Uint32 pixel = 0;
            const SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(hidden->renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
            SDL_RenderPresent(hidden->renderer);
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        frames.push_back({spent.count(), renderer.Textures().Loads() - loadsBefore,
                          brain != nullptr && brain->IsBlending(), cpuNow() - cpuStart,
                          renderer.Textures().TakenBytes() - takenBefore, cpuNow(CLOCK_THREAD_CPUTIME_ID) - ownStart});
        peakBytes = std::max(peakBytes, renderer.Textures().Bytes());
        // What one frame drew, to see where a dear frame goes.
        if (dumpFrame >= 0 && frames.size() == static_cast<size_t>(dumpFrame) + 1) {
            const DrawList whole = renderer.LastList();
            {
                DrawList none = whole;
                none.commands.clear();
                // Waited for on the window, as each command below is.
                std::printf("  the background alone: %.3f ms\n", MillisPerFrame(20, [&] {
                                renderer.Rasterise(none, scene);
                                if (onWindow) {
                                    Uint32 pixel = 0;
                                    const SDL_Rect first{0, 0, 1, 1};
                                    SDL_RenderReadPixels(hidden->renderer, &first, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
                                }
                            }));
            }
            for (const DrawCommand& c : whole.commands) {
                // Each command alone, over the background, against the background alone.
                DrawList one = whole;
                one.commands = {c};
                DrawList none = whole;
                none.commands.clear();
                // On the window, each draw is waited for, as the frames are.
                const auto drawn = [&](const DrawList& l) {
                    renderer.Rasterise(l, scene);
                    if (onWindow) {
                        Uint32 pixel = 0;
                        const SDL_Rect first{0, 0, 1, 1};
                        SDL_RenderReadPixels(hidden->renderer, &first, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
                    }
                };
                const double alone = MillisPerFrame(20, [&] { drawn(one); }) - MillisPerFrame(20, [&] { drawn(none); });
                std::printf("  %d %s %.1f,%.1f %.1fx%.1f %.0f deg tint %.2f %.2f %.2f %.2f, %u vertices: %.3f ms\n",
                            static_cast<int>(c.kind), c.sprite != nullptr ? c.sprite->path.filename().c_str() : "-",
                            c.rect.x, c.rect.y, c.rect.w, c.rect.h, c.degrees, c.tint.r, c.tint.g, c.tint.b, c.tint.a,
                            c.count, alone);
                if (c.kind == DrawKind::Text) {
                    std::printf("    \"%s\" at %d px, wrapped at %d\n", renderer.LastList().texts[c.text].c_str(),
                                c.fontPixels, c.wrapWidth);
                }
            }
        }
    }
    if (const char* csv = std::getenv("BENCH_RENDER_CSV")) {
        if (FILE* out = std::fopen(csv, "w")) {
            std::fprintf(out, "frame,ms,rasterisations,blending,cpu_ms,taken_kb,own_cpu_ms\n");
            for (size_t i = 0; i < frames.size(); ++i) {
                std::fprintf(out, "%zu,%.3f,%d,%d,%.3f,%lld,%.3f\n", i, frames[i].ms, frames[i].loads,
                             frames[i].blending ? 1 : 0, frames[i].cpuMs, static_cast<long long>(frames[i].takenBytes / 1024),
                             frames[i].ownCpuMs);
            }
            std::fclose(out);
        }
    }
    std::vector<double> steady;
    std::vector<double> steadyCpu;
    double worstBlend = 0;
    double worstOther = 0;
    int blendFrames = 0;
    int mostLoads = 0;
    int rasterising = 0;
    // The first frame rasterises everything the level shows: it is the cold start's, told apart.
    for (size_t i = 1; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        mostLoads = std::max(mostLoads, f.loads);
        rasterising += f.loads > 0 ? 1 : 0;
        if (f.blending) {
            ++blendFrames;
            worstBlend = std::max(worstBlend, f.ms);
        } else {
            steady.push_back(f.ms);
            steadyCpu.push_back(f.cpuMs);
            worstOther = std::max(worstOther, f.ms);
        }
    }
    const double median = Median(steady);
    int over = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        over += frames[i].ms > median + 2.0 ? 1 : 0;
    }
    // Against the frames about it (a second either way): a zoomed shot costs more throughout, a stutter
    // stands out of its own shot. Of them, the frames that took a finished picture in.
    struct Local {
        int over = 0;
        double worst = 0;
        std::vector<double> takes; // each such frame's cost over its neighbourhood, in order
        int takesOver = 0;
    };
    int64_t mostTaken = 0;
    const auto local = [&](double Frame::*cost) {
        Local l;
        for (size_t i = 1; i < frames.size(); ++i) {
            std::vector<double> around;
            for (size_t k = i > 120 ? i - 120 : 1; k < std::min(frames.size(), i + 121); ++k) {
                around.push_back(frames[k].*cost);
            }
            const double excess = frames[i].*cost - Median(around);
            l.over += excess > 2.0 ? 1 : 0;
            l.worst = std::max(l.worst, excess);
            if (frames[i].takenBytes > 0) {
                l.takes.push_back(excess);
                l.takesOver += excess > 2.0 ? 1 : 0;
                mostTaken = std::max(mostTaken, frames[i].takenBytes);
            }
        }
        std::sort(l.takes.begin(), l.takes.end());
        return l;
    };
    const Local wall = local(&Frame::ms);
    const Local own = local(&Frame::ownCpuMs);
    std::printf("level %dx%d on %s (%s pictures), played by %s: %zu frames drawn, %d in camera blends\n", width,
                height, renderer.DriverName().c_str(), immediate ? "immediate" : "background",
                bot != nullptr ? "the bot" : "level-road.txt", frames.size(), blendFrames);
    if (bot != nullptr) {
        std::printf("  the bot %s the level%s\n", bot->AllWon() ? "won" : "did not win",
                    finishedAt >= 0 ? "" : " (stopped by --seconds first)");
    }
    std::printf("  first frame                 %8.3f ms (%d rasterisations)\n", frames.front().ms,
                frames.front().loads);
    std::printf("  steady frame (median)       %8.3f ms\n", median);
    // Less at the mercy of other work on the machine than the wall time: the work itself, summed over
    // the threads that did it (the driver's own, on the window; the picture worker's).
    std::printf("  its CPU time, every thread  %8.3f ms (median)\n", Median(steadyCpu));
    std::printf("  dearest frame in a blend    %8.3f ms\n", worstBlend);
    std::printf("  dearest frame otherwise     %8.3f ms\n", worstOther);
    std::printf("  frames over steady + 2 ms   %8d\n", over);
    std::printf("  frames over the 2 s about them + 2 ms %d, the worst by %.3f ms\n", wall.over, wall.worst);
    std::printf("  the same by the drawing thread's CPU time %d, the worst by %.3f ms\n", own.over, own.worst);
    std::printf("  most rasterisations a frame %8d (in %d frames)\n", mostLoads, rasterising);
    if (!wall.takes.empty()) {
        std::printf("  frames taking pictures in   %8zu, the most %.0f KB a frame\n", wall.takes.size(),
                    static_cast<double>(mostTaken) / 1024.0);
        for (const auto& [l, what] : {std::pair{&wall, "in time"}, std::pair{&own, "in the drawing thread's CPU time"}}) {
            std::printf("    over the 2 s about them %s: median %.2f ms, 90th %.2f, worst %.2f; %d by 2 ms\n", what,
                        Median(l->takes), l->takes[l->takes.size() * 9 / 10], l->takes.back(), l->takesOver);
        }
    }
    std::printf("  peak picture memory         %8.1f MB\n", static_cast<double>(peakBytes) / (1024.0 * 1024.0));
    std::printf("  of it stand-ins, at the end  %8.1f MB\n",
                static_cast<double>(renderer.Textures().StandInBytes()) / (1024.0 * 1024.0));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 300;
    int repeats = 3;
    int levelWidth = Width;
    int levelHeight = Height;
    std::string only;
    double levelSeconds = 0;
    bool immediate = false;
    bool onWindow = false;
    std::string player;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--frames") {
            frames = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--repeats") {
            repeats = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--size") {
            if (std::sscanf(argv[i + 1], "%dx%d", &levelWidth, &levelHeight) != 2 || levelWidth <= 0 ||
                levelHeight <= 0) {
                std::fprintf(stderr, "--size wants WxH, got %s\n", argv[i + 1]);
                return 2;
            }
        } else if (key == "--seconds") {
            levelSeconds = std::atof(argv[i + 1]);
        } else if (key == "--target") {
            onWindow = std::string(argv[i + 1]) == "window";
        } else if (key == "--pictures") {
            immediate = std::string(argv[i + 1]) == "immediate";
        } else if (key == "--player") {
            player = argv[i + 1];
            if (player != "script" && player != "bot") {
                std::fprintf(stderr, "--player wants script or bot, got %s\n", argv[i + 1]);
                return 2;
            }
        } else if (key == "--only") {
            only = argv[i + 1];
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    char pattern[] = "/tmp/quillmere-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    fs::create_directories(root / "assets" / "scenes");
    std::ofstream(root / "assets" / "project.json") << R"({ "scenes": ["scenes/Unused.json"] })";

    std::vector<Sprite> sprites(Svgs.size());
    for (size_t i = 0; i < Svgs.size(); ++i) {
        sprites[i].path = root / ("shape" + std::to_string(i) + ".svg");
        std::ofstream(sprites[i].path) << Svgs[i];
        sprites[i].pixelWidth = 100;
        sprites[i].pixelHeight = 100;
    }

    double bestOurs = 1e30;
    double bestPlain = 1e30;
    if (only != "level") {
        Runtime::Options options;
        options.assetsRoot = root / "assets";
        options.dataDirectory = root / "data";
        Runtime runtime(options);
        Scene& scene = runtime.GetEngine().Scenes().CreateEmpty("bench");
        Camera& camera = scene.CreateObject("Main Camera").AddComponent<Camera>();
        camera.GetTransform().SetPosition({0, 0, -10});
        camera.SetOrthographicSize(OrthoSize);

        const float halfW = OrthoSize * Width / Height;
        struct Placed {
            size_t sprite;
            float scale;
            SpriteRenderer* renderer;
        };
        std::vector<Placed> placed;
        for (int i = 0; i < SpriteCount; ++i) {
            GameObject& o = scene.CreateObject("Sprite " + std::to_string(i));
            const size_t which = static_cast<size_t>(i) % sprites.size();
            const float scale = Scales[static_cast<size_t>(Random01() * Scales.size()) % Scales.size()];
            o.GetTransform().SetPositionAndRotation({Range(-halfW, halfW), Range(-OrthoSize, OrthoSize)},
                                                    Range(0, 360));
            o.GetTransform().SetLocalScale({scale, scale, 1});
            auto& r = o.AddComponent<SpriteRenderer>();
            r.SetSprite(&sprites[which]);
            r.SetSortingOrder(i % 7);
            placed.push_back({which, scale, &r});
        }
        std::vector<LineRenderer*> lines;
        for (int i = 0; i < LineCount; ++i) {
            auto& line = scene.CreateObject("Line " + std::to_string(i)).AddComponent<LineRenderer>();
            line.SetUseWorldSpace(true);
            std::vector<Vector3> points;
            for (int k = 0; k < 6; ++k) {
                points.push_back({Range(-halfW, halfW), Range(-OrthoSize, OrthoSize), 0});
            }
            line.SetPositions(points);
            line.SetStartWidth(0.08f);
            line.SetEndWidth(0.02f);
            line.SetStartColor({1, 1, 0.2f, 1});
            line.SetEndColor({1, 0.3f, 0.1f, 0.5f});
            line.SetSortingOrder(i % 7);
            lines.push_back(&line);
        }
        std::vector<TrailRenderer*> trails;
        for (int i = 0; i < TrailCount; ++i) {
            GameObject& o = scene.CreateObject("Trail " + std::to_string(i));
            auto& trail = o.AddComponent<TrailRenderer>();
            trail.SetTrailTime(2);
            trail.SetStartWidth(0.3f);
            trail.SetEndWidth(0.0f);
            trail.SetStartColor({1, 1, 1, 1});
            trail.SetEndColor({0.5f, 0.8f, 1, 0});
            trail.SetSortingOrder(8);
            trails.push_back(&trail);
        }
        GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        std::vector<Text*> captions;
        for (int i = 0; i < CaptionCount; ++i) {
            GameObject& o = scene.CreateObject("Caption " + std::to_string(i), &canvas.GetTransform());
            auto& rect = o.AddComponent<RectTransform>();
            const float y = (static_cast<float>(i) + 0.5f) / CaptionCount;
            rect.SetAnchors({0.5f, y}, {0.5f, y});
            rect.SetSizeDelta({900, 140});
            auto& text = o.AddComponent<Text>();
            text.SetText("Caption " + std::to_string(i) + ": tap to shave!");
            text.SetFontSize(64);
            text.SetColor({1, 0.9f, 0.3f, 0.9f});
            captions.push_back(&text);
        }
        // Frames with the trails' objects circling, so each trail has a long tail of samples.
        for (int f = 0; f < 60; ++f) {
            for (int i = 0; i < TrailCount; ++i) {
                const float a = 0.08f * static_cast<float>(f) + static_cast<float>(i) * 1.5f;
                trails[static_cast<size_t>(i)]->GetTransform().SetPosition(
                    {(1.0f + 0.3f * static_cast<float>(i)) * std::cos(a),
                     (2.0f + 0.5f * static_cast<float>(i)) * std::sin(a), 0});
            }
            runtime.GetEngine().Frame(1.0f / 60.0f);
        }

        Sdl::SceneRenderer ours(Width, Height);
        ours.Draw(scene); // gives the camera its size and fills the texture cache

        // The plain loop: its own image and software renderer, each SVG loaded once per drawn size.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* plain = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (plain == nullptr) {
            std::fprintf(stderr, "cannot make the plain renderer: %s\n", SDL_GetError());
            return 1;
        }
        std::map<std::tuple<size_t, int>, SDL_Texture*> textures;
        std::vector<PlainSprite> plainSprites;
        // Drawn in sorting order like ours, ties in creation order.
        std::vector<std::pair<int, int>> order; // (sorting order, index): sprites first, then lines
        for (size_t i = 0; i < placed.size(); ++i) {
            const float w = 100.0f / 100.0f * placed[i].scale * PixelsPerUnit;
            const int px = static_cast<int>(std::ceil(w));
            auto& tex = textures[{placed[i].sprite, px}];
            if (tex == nullptr) {
                SDL_RWops* rw = SDL_RWFromFile(sprites[placed[i].sprite].path.string().c_str(), "rb");
                SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, px, px);
                SDL_RWclose(rw);
                tex = SDL_CreateTextureFromSurface(plain, s);
                SDL_FreeSurface(s);
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            }
            const Transform& t = placed[i].renderer->GetTransform();
            const Vector2 c = ToPixels(camera, t.Position());
            plainSprites.push_back(
                {tex, {c.x - w / 2, c.y - w / 2, w, w}, -static_cast<double>(t.Rotation())});
        }
        std::vector<PlainStrip> strips;
        for (LineRenderer* line : lines) {
            strips.push_back(MakeStrip(camera, line->WorldPositions(), line->StartWidth(), line->EndWidth(),
                                       line->StartColor(), line->EndColor()));
        }
        for (TrailRenderer* trail : trails) {
            std::vector<Vector3> points{trail->GetTransform().Position()};
            for (auto it = trail->Samples().rbegin(); it != trail->Samples().rend(); ++it) {
                if (Vector3::Distance(it->point, points.back()) > 1e-5f) {
                    points.push_back(it->point);
                }
            }
            strips.push_back(MakeStrip(camera, points, trail->StartWidth(), trail->EndWidth(),
                                       trail->StartColor(), trail->EndColor()));
        }
        struct Item {
            int sorting;
            bool strip;
            size_t index;
        };
        std::vector<Item> items;
        for (size_t i = 0; i < plainSprites.size(); ++i) {
            items.push_back({placed[i].renderer->SortingOrder(), false, i});
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            items.push_back({lines[i]->SortingOrder(), true, i});
        }
        for (size_t i = 0; i < trails.size(); ++i) {
            items.push_back({trails[i]->SortingOrder(), true, lines.size() + i});
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.sorting < b.sorting; });
        const SDL_Color bg = ToSdl(camera.BackgroundColor());

        // Captions: the same rasteriser makes the plain loop's textures, laid out once up front.
        auto plainText = std::make_unique<Sdl::TextRasterizer>(*plain);
        std::vector<PlainSprite> plainCaptions;
        const float canvasScale = ScreenCanvasMetrics(scene).scale;
        for (Text* text : captions) {
            const Bounds2D rect = text->GetGameObject().GetComponent<RectTransform>()->ScreenRect();
            const auto rendered =
                plainText->Get(text->GetText(), static_cast<int>(std::lround(text->FontSize() * canvasScale)),
                               static_cast<int>(std::floor(rect.Size().x)), text->Alignment());
            const auto w = static_cast<float>(rendered.width);
            const auto h = static_cast<float>(rendered.height);
            const Vector2 c = rect.Center();
            plainCaptions.push_back({rendered.texture, {c.x - w / 2, Height - c.y - h / 2, w, h}, 0});
        }
        const SDL_Color captionTint = ToSdl(captions.front()->GetColor());

        auto drawPlain = [&] {
            SDL_SetRenderDrawBlendMode(plain, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(plain, bg.r, bg.g, bg.b, bg.a);
            SDL_RenderClear(plain);
            SDL_SetRenderDrawBlendMode(plain, SDL_BLENDMODE_BLEND);
            for (const Item& item : items) {
                if (item.strip) {
                    const PlainStrip& s = strips[item.index];
                    SDL_RenderGeometry(plain, nullptr, s.vertices.data(), static_cast<int>(s.vertices.size()),
                                       s.indices.data(), static_cast<int>(s.indices.size()));
                } else {
                    const PlainSprite& s = plainSprites[item.index];
                    SDL_RenderCopyExF(plain, s.texture, nullptr, &s.target, s.degrees, nullptr,
                                      SDL_FLIP_NONE);
                }
            }
            for (const PlainSprite& c : plainCaptions) {
                SDL_SetTextureColorMod(c.texture, captionTint.r, captionTint.g, captionTint.b);
                SDL_SetTextureAlphaMod(c.texture, captionTint.a);
                SDL_RenderCopyF(plain, c.texture, nullptr, &c.target);
            }
            SDL_RenderFlush(plain);
        };
        drawPlain();

        DrawList list;
        RenderStage& stage = scene.Extension<RenderStage>();
        double bestBuild = 1e30;
        double bestRaster = 1e30;
        for (int r = 0; r < repeats; ++r) {
            bestOurs = std::min(bestOurs, MillisPerFrame(frames, [&] { ours.Draw(scene); }));
            bestPlain = std::min(bestPlain, MillisPerFrame(frames, drawPlain));
            bestBuild = std::min(bestBuild, MillisPerFrame(frames, [&] { stage.Build(list, Width, Height); }));
            bestRaster = std::min(bestRaster, MillisPerFrame(frames, [&] { ours.Rasterise(list, &scene); }));
        }
        std::printf("render %dx%d: %d sprites (%d textures), %d lines, %d trails, %d captions; %d frames, "
                    "best of %d\n",
                    Width, Height, SpriteCount, ours.Textures().Size(), LineCount, TrailCount, CaptionCount,
                    frames, repeats);
        std::printf("  ours  (SceneRenderer::Draw) %8.3f ms/frame\n", bestOurs);
        std::printf("  plain (SDL loop)            %8.3f ms/frame\n", bestPlain);
        std::printf("  ratio                       %8.3f x\n", bestOurs / bestPlain);
        std::printf("  our layer: the list         %8.3f ms/frame (%zu commands, %d culled; %.2f %% of the frame)\n",
                    bestBuild, list.commands.size(), list.culled, 100.0 * bestBuild / bestOurs);
        std::printf("  rasterising the list        %8.3f ms/frame\n", bestRaster);
        if (const char* out = std::getenv("BENCH_RENDER_PNG")) {
            ours.SavePng(std::string(out) + "-ours.png");
            IMG_SavePNG(surface, (std::string(out) + "-plain.png").c_str());
        }

        for (auto& [key, tex] : textures) {
            SDL_DestroyTexture(tex);
        }
        plainText.reset(); // its textures go before their renderer
        SDL_DestroyRenderer(plain);
        SDL_FreeSurface(surface);
    }
    int code = 0;
    if (only != "busy") {
        const bool byBot = player.empty() ? levelWidth != Width || levelHeight != Height : player == "bot";
        code = LevelCase(root, levelWidth, levelHeight, levelSeconds, immediate, onWindow, byBot);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return code;
}
