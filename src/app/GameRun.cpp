#include "app/GameRun.h"

#include "app/AutoplayRun.h"
#include "app/GameStart.h"
#include "app/LogFile.h"
#include "app/MallocSettings.h"
#include "app/RecordedReport.h"
#include "app/RunRecording.h"
#include "app/RunnerOptions.h"
#include "app/Screenshots.h"
#include "app/StopSignals.h"
#include "platform/Runtime.h"
#include "platform/backend-sdl/SdlDevices.h"
#include "platform/backend-sdl/SdlPaths.h"
#include "platform/backend-sdl/SdlWindow.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/core/Version.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Translations.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace Quillmere::App {

namespace {

using Observers = std::vector<std::unique_ptr<RunObserver>>;

// An installed binary's own assets first (found from where the binary is, so the install can be
// moved), then the source tree's for a binary run from its build folder, then the prefix it was
// built for.
std::optional<fs::path> FindAssets() {
    std::vector<fs::path> candidates;
    if (auto base = Platform::Sdl::BasePath()) {
        candidates.push_back(*base / QUILLMERE_ASSETS_FROM_BINARY);
    }
    candidates.emplace_back(QUILLMERE_SOURCE_ASSETS);
    candidates.emplace_back(QUILLMERE_INSTALL_ASSETS);
    for (const auto& c : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(c / "project.json", ec)) {
            return fs::weakly_canonical(c, ec);
        }
    }
    return std::nullopt;
}

// The folders a run reads and saves in: --assets and --data-dir, or where the system says.
Platform::Result<GameSettings> FindFolders(const RunnerOptions& options) {
    GameSettings settings;
    if (options.assetsDir) {
        settings.assets = *options.assetsDir;
    } else if (auto found = FindAssets()) {
        settings.assets = *found;
    } else {
        return Platform::Failure{std::string("no assets found (looked in ") + QUILLMERE_ASSETS_FROM_BINARY +
                                 " beside the binary, " + QUILLMERE_SOURCE_ASSETS + " and " +
                                 QUILLMERE_INSTALL_ASSETS + "); give --assets DIR"};
    }
    if (options.dataDir) {
        settings.data = *options.dataDir;
    } else if (auto pref = Platform::Sdl::PreferencePath("quillmere")) {
        settings.data = *pref;
    } else {
        return Platform::Failure{"this system gives no folder for saved data; give --data-dir DIR"};
    }
    return settings;
}

// The log to its file (the data folder's unless --log names one), the terminal getting what is for
// it; or with --log - everything to the terminal. `logFile` outlives the runtime the sink goes into.
std::function<void(Platform::Log&)> OpenLog(const RunnerOptions& options, const fs::path& data, LogFile& logFile) {
    if (options.logFile != "-") {
        const fs::path file = options.logFile ? fs::path(*options.logFile) : data / "quillmere.log";
        if (const Platform::Result<void> opened = logFile.Open(file, LogFile::DefaultCap); opened) {
            const std::time_t now = std::time(nullptr);
            char when[32] = "";
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
            logFile.WriteRunHeader("quillmere " + std::string(Platform::GameVersion()) + " run of " + when);
        } else {
            std::cerr << "quillmere: cannot write the log " << file.string() << " (" << opened.Error()
                      << "); it goes to the terminal\n";
        }
    }
    return [&logFile](Platform::Log& log) {
        if (!logFile.IsOpen()) {
            log.AddSink(Platform::Log::PrintToStdout);
            return;
        }
        log.AddSink([&logFile](const Platform::LogLine& line) {
            logFile.Write(line);
            if (ForTheTerminal(line)) {
                Platform::Log::PrintToStdout(line);
            }
        });
    };
}

// What watches the frames, in the order they hear of them: the report of what the recording devices
// played first, the pictures last (the last frame is pictured after the recording is written).
Observers WatchTheRun(Platform::Engine& engine, const RunnerOptions& options, const RunStart& start, RunEnd& end) {
    Observers observers;
    observers.push_back(std::make_unique<RecordedReport>(engine));
    if (options.autoplay) {
        observers.push_back(std::make_unique<AutoplayRun>(engine, options, start.seed, end));
    }
    if (options.recordFile) {
        observers.push_back(std::make_unique<RunRecording>(engine, *options.recordFile, start));
    }
    if (options.screenshotDir) {
        observers.push_back(std::make_unique<Screenshots>(engine, *options.screenshotDir, options.screenshotEvery,
                                                          options.width, options.height, end));
    }
    return observers;
}

// The frames, in a window in real time or headless back to back, until the run's end, a signal or a
// failed output.
void PlayFrames(Platform::Engine& engine, Platform::Sdl::Window* window, const RunnerOptions& options,
                Observers& observers, const RunEnd& end) {
    const auto keepRunning = [&] {
        return StopSignal() == 0 && !OutputFailed() && engine.Scenes().Refusal().empty() &&
               !end.Reached(engine.GetClock().time);
    };
    const auto beforeFrame = [&](float delta) {
        for (auto& o : observers) {
            o->BeforeFrame(delta);
        }
    };
    const auto afterFrame = [&] {
        for (auto& o : observers) {
            o->AfterFrame();
        }
    };
    if (window != nullptr) {
        engine.GetLog().Message("[Runner] Window open, drawn with " + window->RendererName());
        // The bot predicts its frames, and a recording plays again headless: both want a headless
        // run's frames.
        window->Run(engine, {keepRunning, beforeFrame, afterFrame, options.autoplay || options.recordFile.has_value()});
        return;
    }
    const Platform::Vector2 screen{static_cast<float>(options.width), static_cast<float>(options.height)};
    while (keepRunning()) {
        // The screen is the --size window, as a window's drawable would be, drawn or not: the UI is
        // laid out for it and input lands on it the same with screenshots as without.
        if (Platform::Scene* scene = engine.ActiveScene()) {
            scene->Extension<Platform::CameraSystem>().SetScreenSize(screen);
        }
        const int fps = engine.GetClock().targetFrameRate > 0 ? engine.GetClock().targetFrameRate : 60;
        // Headless frames are as long as the target frame rate says, run back to back.
        const float delta = 1.0f / static_cast<float>(fps);
        beforeFrame(delta);
        engine.Frame(delta);
        afterFrame();
    }
}

// Why the frames stopped before their end, for the log.
void SayWhyItStopped(Platform::Engine& engine) {
    const std::string at =
        " at " + Platform::FormatFloat(static_cast<float>(engine.GetClock().time)) + " s of game time";
    if (StopSignal() != 0) {
        engine.GetLog().Message(std::string("[Runner] Stopped by ") + SignalName(StopSignal()) + at);
    } else if (OutputFailed()) {
        // Said to the log file: the terminal is what failed.
        engine.GetLog().Message(std::string("[Runner] Stopped: the standard output ") +
                                (OutputPipeClosed() ? "was closed" : "failed a write") + at);
    }
}

// Each observer's end, in order, all of them whatever one says: 1 when one failed.
int EndObservers(Observers& observers) {
    bool ok = true;
    for (auto& o : observers) {
        ok = o->AtEnd() && ok;
    }
    return ok ? 0 : 1;
}

uint64_t Seed(const RunnerOptions& options) {
    return options.seedGiven ? options.seed
                             : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// --lang, else the first of the system's languages the game ships, else English. Asked for by name, a
// language whose files cannot be read is refused; the system's choice falls back to English.
Platform::Result<void> UseLanguage(Platform::Engine& engine, const RunnerOptions& options, const fs::path& assets) {
    const Platform::Language& language = options.language ? *Platform::FindLanguage(*options.language)
                                                           : Platform::ChooseLanguage(Platform::Sdl::PreferredLanguages());
    std::string error;
    auto& translations = engine.Extension<Platform::Translations>();
    if (!translations.Use(assets, language, error)) {
        if (options.language) {
            return Platform::Failure{error};
        }
        engine.GetLog().Warning("[Runner] " + error + "; English instead");
        translations.Use(assets, Platform::ShippedLanguages().front(), error);
    }
    engine.GetLog().Message("[Runner] Language " + std::string(translations.Current().code));
    return {};
}

// What the run starts from, settled before the game starts: the picture folder made, the folders
// found, the log opened (`logFile` outlives the runtime made from these).
Platform::Result<GameSettings> Prepare(const RunnerOptions& options, LogFile& logFile) {
    if (options.screenshotDir) {
        if (const Platform::Result<void> made = Screenshots::MakeFolder(*options.screenshotDir); !made) {
            return Platform::Failure{made.Error()};
        }
    }
    Platform::Result<GameSettings> settings = FindFolders(options);
    if (settings) {
        settings->seed = Seed(options);
        settings->coalesceSoonSaves = true;
        settings->configureLog = OpenLog(options, settings->data, logFile);
    }
    return settings;
}

// The --input file's events, installed before the window's loop starts (which plays the window's
// own mouse beside them); without --seconds the run ends a while after the last.
void PlayTheFile(Platform::Engine& engine, const RunnerOptions& options,
                 const std::vector<Platform::TimedPointerEvent>& input, RunEnd& end) {
    engine.Extension<Platform::Input>().MakeSource<Platform::TimedInputSource>(
        engine, Platform::Vector2{static_cast<float>(options.width), static_cast<float>(options.height)}, input);
    if (!options.seconds) {
        end.At((input.empty() ? 0.0 : input.back().time) + AfterTheLastInput);
    }
}

} // namespace

int RunGame(const RunnerOptions& options, const std::vector<Platform::TimedPointerEvent>* input) {
    const auto fail = [](const std::string& why) {
        std::cerr << "quillmere: " << why << "\n";
        return 1;
    };
    std::string error;
    // The window first: without a display there is no point loading anything.
    std::unique_ptr<Platform::Sdl::Window> window;
    if (!options.headless && !(window = Platform::Sdl::Window::Open({options.width, options.height}, &error))) {
        return fail("no window (" + error + "); use --headless to run without a display");
    }
    if (window && window->RendererName() == "software") {
        KeepLargeBlocksOutOfTheHeap();
    }
    LogFile logFile;
    Platform::Result<GameSettings> prepared = Prepare(options, logFile);
    if (!prepared) {
        return fail(prepared.Error());
    }
    const GameSettings& settings = *prepared;
    Platform::Result<std::unique_ptr<Platform::Runtime>> started = StartRuntime(settings);
    if (!started) {
        return fail(started.Error());
    }
    const std::unique_ptr<Platform::Runtime> runtime = std::move(started).Value();
    Platform::Engine& engine = runtime->GetEngine();
    engine.GetLog().Message("[Runner] Assets from " + settings.assets.string());
    if (const Platform::Result<void> chosen = UseLanguage(engine, options, settings.assets); !chosen) {
        return fail(chosen.Error());
    }
    // A run that is to play again the same (headless, from a file, recorded, the bot's) meets each
    // scene at the same frame however fast the machine reads it.
    engine.Scenes().SetWaitForBackgroundReads(options.headless || input != nullptr || options.recordFile ||
                                              options.autoplay);
    const RunStart start{settings.seed,
                         options.width,
                         options.height,
                         engine.Prefs().GetInt("Level"),
                         engine.Prefs().GetInt("Money"),
                         options.autoplay};
    // Headless runs keep the recording devices: they play nothing and give no pulses. The sound opens
    // beside the scene load and the first frame, not before them.
    Platform::Sdl::DeviceOpening devices(engine, options.headless);
    if (const Platform::Result<void> loaded = LoadFirstScene(engine); !loaded) {
        return fail(loaded.Error());
    }
    RunEnd end(options.seconds);
    if (input != nullptr) {
        PlayTheFile(engine, options, *input, end);
    }
    Observers observers = WatchTheRun(engine, options, start, end);
    PlayFrames(engine, window.get(), options, observers, end);
    // The process ends once the game is torn down: what the asset check read goes with it.
    engine.Assets().LeaveDescriptionsToTheProcessEnd();
    SayWhyItStopped(engine);
    // A level template is checked when its level comes: a broken one ends the game as at the start.
    const std::string& refusal = engine.Scenes().Refusal();
    if (!refusal.empty()) {
        std::cerr << "quillmere: the first scene was rejected:\n" << refusal << "\n";
    }
    const int observed = EndObservers(observers);
    return refusal.empty() ? observed : 1;
}

} // namespace Quillmere::App
