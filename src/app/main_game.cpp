// The game's executable: loads project.json and the first scene, then runs frames.

#include "app/RunnerOptions.h"
#include "game/GameComponents.h"
#include "platform/Runtime.h"
#include "platform/backend-sdl/SdlPaths.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::atomic<bool> StopRequested{false};

void OnSignal(int) { StopRequested = true; }

// The assets next to the sources when run from a build folder, else the installed ones.
std::optional<fs::path> FindAssets() {
    std::vector<fs::path> candidates{QUILLMERE_SOURCE_ASSETS};
    if (auto base = Platform::Sdl::BasePath()) {
        candidates.push_back(*base / ".." / "share" / "quillmere" / "assets");
    }
    candidates.emplace_back(QUILLMERE_INSTALL_ASSETS);
    for (const auto& c : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(c / "project.json", ec)) {
            return fs::weakly_canonical(c, ec);
        }
    }
    return std::nullopt;
}

int Run(const Quillmere::App::RunnerOptions& options) {
    fs::path assets;
    if (options.assetsDir) {
        assets = *options.assetsDir;
    } else if (auto found = FindAssets()) {
        assets = *found;
    } else {
        std::cerr << "quillmere: no assets found (looked in " << QUILLMERE_SOURCE_ASSETS << " and "
                  << QUILLMERE_INSTALL_ASSETS << "); give --assets DIR\n";
        return 1;
    }
    fs::path data;
    if (options.dataDir) {
        data = *options.dataDir;
    } else if (auto pref = Platform::Sdl::PreferencePath("quillmere")) {
        data = *pref;
    } else {
        std::cerr << "quillmere: this system gives no folder for saved data; give --data-dir DIR\n";
        return 1;
    }

    Platform::Runtime::Options ro;
    ro.assetsRoot = assets;
    ro.dataDirectory = data;
    ro.registerComponents = Quillmere::RegisterGameComponents;
    ro.engine.errorPolicy = Platform::ErrorPolicy::Log;
    ro.engine.seed = options.seedGiven
                         ? options.seed
                         : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    ro.configureLog = [](Platform::Log& log) { log.AddSink(Platform::Log::PrintToStdout); };

    std::unique_ptr<Platform::Runtime> runtime;
    try {
        runtime = std::make_unique<Platform::Runtime>(ro);
    } catch (const std::exception& e) {
        std::cerr << "quillmere: " << e.what() << "\n";
        return 1;
    }
    Platform::Engine& engine = runtime->GetEngine();
    try {
        engine.Scenes().LoadScene(0);
    } catch (const Platform::SceneLoadError& e) {
        std::cerr << "quillmere: the first scene was rejected:\n" << e.what() << "\n";
        return 1;
    }

    if (!options.headless) {
        engine.GetLog().Message("[Runner] No window yet: running the scene in real time without one");
    }
    const double limit = options.seconds.value_or(-1);
    auto last = std::chrono::steady_clock::now();
    while (!StopRequested && (limit < 0 || engine.GetClock().time + 1e-9 < limit)) {
        const int fps = engine.GetClock().targetFrameRate > 0 ? engine.GetClock().targetFrameRate : 60;
        const float step = 1.0f / static_cast<float>(fps);
        if (options.headless) {
            // Headless frames are as long as the target frame rate says, run back to back.
            engine.Frame(step);
            continue;
        }
        const auto frameEnd = last + std::chrono::duration<double>(step);
        std::this_thread::sleep_until(frameEnd);
        const auto now = std::chrono::steady_clock::now();
        engine.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = "quillmere";
    const auto parsed = Quillmere::App::ParseRunnerOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << program << ": " << parsed.error << "\n" << Quillmere::App::Usage(program);
        return 2;
    }
    if (parsed.options.help) {
        std::cout << Quillmere::App::Usage(program);
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return Run(parsed.options);
}
