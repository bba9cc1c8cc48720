// What loading the shipped scene costs: the first load (read, check, build) in a fresh runtime, and the
// next level's reload, through the scene manager and through the game's own flow (the win's tap).
//
//   first   a fresh runtime on the shipped assets (saved level 23), LoadScene(0) timed: Main.json and
//           the monster template the saved level plays, read, checked and built (the factory's
//           other templates by their paths only)
//   reload  in that runtime, LoadSceneAsync(0) as the win does: the read and check in the background
//           (frames running back to back meanwhile), then the frame that builds the scene and runs
//           its first update; and, waiting for the read as a headless run does, the request to the
//           end of the new scene's first frame
//   played  level 23 played by input/levels/level23.txt: from the frame of the tap that asks for the
//           next level to the end of the new scene's first frame (the win's 0.2 s of dark screen
//           included, which headless frames run through in a few milliseconds)
//
//   ./build/release/bench/bench_scene [--repeats R] [--markdown PAGE.md]

#include "platform/Runtime.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "platform/scene/SceneManager.h"

#include "app/InputScript.h"
#include "game/GameComponents.h"

#include "Markdown.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Platform;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

fs::path SourceAssets() { return fs::path(QUILLMERE_BENCH_ASSETS); }

constexpr float Delta = 1.0f / 120.0f;

std::unique_ptr<Runtime> MakeRuntime(const fs::path& data, int level) {
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << "{\"Level\": " << level << "}\n";
    Runtime::Options ro;
    ro.assetsRoot = SourceAssets();
    ro.dataDirectory = data;
    ro.registerComponents = Quillmere::RegisterGameComponents;
    ro.registerAssets = Quillmere::RegisterGameAssets;
    ro.engine.errorPolicy = ErrorPolicy::Log;
    ro.engine.seed = 5;
    ro.coalesceSoonSaves = true;
    return std::make_unique<Runtime>(ro);
}

struct Figures {
    std::vector<double> runtime, first, read, activation, waited, played, playedGame;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double Best(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// Where the figures also go with --markdown.
Bench::Page* figures = nullptr;

void Print(const char* what, const std::vector<double>& v) {
    std::printf("%-58s median %7.2f ms, best %7.2f ms\n", what, Median(v), Best(v));
    if (figures != nullptr) {
        figures->Row({what, Bench::Page::Fixed(Median(v), 2), Bench::Page::Fixed(Best(v), 2)});
    }
}

// Frames until the active scene is another than `old`; false after `limit` frames.
bool StepUntilReplaced(Engine& engine, const Scene* old, int limit) {
    for (int i = 0; i < limit; ++i) {
        engine.Frame(Delta);
        if (engine.ActiveScene() != old) {
            return true;
        }
    }
    return false;
}

void Mechanism(const fs::path& root, int r, Figures& f) {
    auto start = Clock::now();
    auto runtime = MakeRuntime(root / ("m" + std::to_string(r)), 23);
    f.runtime.push_back(MsSince(start));
    Engine& engine = runtime->GetEngine();
    start = Clock::now();
    engine.Scenes().LoadScene(0);
    f.first.push_back(MsSince(start));
    for (int i = 0; i < 10; ++i) {
        engine.Frame(Delta);
    }
    // In the background, frames going on (as in the window), the activation held back until it is read.
    {
        const Scene* old = engine.ActiveScene();
        start = Clock::now();
        auto op = engine.Scenes().LoadSceneAsync(0);
        op->SetAllowSceneActivation(false);
        while (op->Progress() < 0.9f && !op->Failed()) {
            engine.Frame(Delta);
        }
        if (op->Failed()) {
            throw std::runtime_error(op->Error());
        }
        f.read.push_back(MsSince(start));
        op->SetAllowSceneActivation(true);
        start = Clock::now();
        engine.Frame(Delta);
        f.activation.push_back(MsSince(start));
        if (engine.ActiveScene() == old) {
            throw std::runtime_error("the reload was not activated in the frame after it was allowed");
        }
    }
    // As a headless run: the first frame after the request waits for the read.
    {
        engine.Scenes().SetWaitForBackgroundReads(true);
        const Scene* old = engine.ActiveScene();
        start = Clock::now();
        engine.Scenes().LoadSceneAsync(0);
        if (!StepUntilReplaced(engine, old, 10)) {
            throw std::runtime_error("the waited reload did not arrive");
        }
        f.waited.push_back(MsSince(start));
    }
}

void Played(const fs::path& root, int r, Figures& f) {
    auto runtime = MakeRuntime(root / ("p" + std::to_string(r)), 23);
    Engine& engine = runtime->GetEngine();
    engine.Scenes().SetWaitForBackgroundReads(true);
    engine.Scenes().LoadScene(0);
    auto script = Quillmere::App::LoadInputScript(SourceAssets() / "input" / "levels" / "level23.txt", 540, 960);
    if (!script) {
        throw std::runtime_error(script.Error());
    }
    // The tap that asks for the next level: the script's last press.
    double tap = -1;
    for (const auto& e : *script) {
        if (e.action == TimedPointerEvent::Action::Press) {
            tap = e.time;
        }
    }
    engine.Extension<Input>().MakeSource<TimedInputSource>(engine, Vector2{540, 960}, std::move(script).Value());
    while (engine.GetClock().time + Delta < tap - 1e-6) {
        engine.Frame(Delta);
    }
    const Scene* old = engine.ActiveScene();
    const double gameStart = engine.GetClock().time;
    const auto start = Clock::now();
    if (!StepUntilReplaced(engine, old, 240)) {
        throw std::runtime_error("no new scene within 2 s of the last tap");
    }
    f.played.push_back(MsSince(start));
    f.playedGame.push_back((engine.GetClock().time - gameStart) * 1000.0);
}

} // namespace

int main(int argc, char** argv) {
    Bench::Page page(argc, argv);
    page.Section("bench_scene");
    int repeats = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--repeats") {
            repeats = std::max(1, std::atoi(argv[i + 1]));
        } else {
            std::fprintf(stderr, "bench_scene: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    char pattern[] = "/tmp/quillmere-bench-scene-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    int code = 0;
    try {
        Figures f;
        for (int r = 0; r < repeats; ++r) {
            Mechanism(root, r, f);
            Played(root, r, f);
        }
        std::printf("the shipped scene (assets/scenes/Main.json), %d runs each\n", repeats);
        if (page.Wanted()) {
            figures = &page;
            page.Header({"the shipped scene, " + std::to_string(repeats) + " runs each", "median (ms)", "best (ms)"});
        }
        Print("runtime made (project, registry, sounds)", f.runtime);
        Print("first load: LoadScene(0), read + check + build", f.first);
        Print("reload: read and checked in the background", f.read);
        Print("reload: the frame that builds it and runs its first update", f.activation);
        Print("reload as headless: request to its first frame's end", f.waited);
        Print("level 23 played: tap to the next level's first frame", f.played);
        Print("  (the same in game time)", f.playedGame);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_scene: %s\n", e.what());
        code = 1;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    if (code == 0 && !page.Write()) {
        code = 1;
    }
    return code;
}
