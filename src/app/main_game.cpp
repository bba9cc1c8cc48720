// The game's executable: loads project.json and the first scene, then runs frames.

#include "platform/Runtime.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/SdlDevices.h"
#include "platform/backend-sdl/SdlPaths.h"
#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/backend-sdl/SdlWindow.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputSource.h"
#include "platform/input/TimedInputSource.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoadError.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Translations.h"

#include "app/InputScript.h"
#include "app/LogFile.h"
#include "app/RunnerOptions.h"
#include "autoplay/Autoplayer.h"
#include "game/GameComponents.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fs = std::filesystem;

namespace {

// Pictures come and go by the megabyte (rasterised, copied into a texture, evicted). glibc raises its
// mmap threshold to the largest block freed so far, so after the first picture every later one is
// carved from the heap, where the pages of freed pictures mostly stay with the process: a headless
// level with screenshots held 30 MB more than it ever had in use. A fixed threshold keeps blocks this
// big in mappings of their own, handed back to the system when freed. The price is their pages faulted
// in anew each time; a window pays it in its frames (on Mesa's llvmpipe every texture upload is such a
// block: in bench_render steady frames about 0.2 ms dearer, the dearest blend frame 2 to 3 ms), so
// only headless runs take it.
void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

// The signal that asked the run to stop; 0 while none has. Only the handler writes it, on whichever
// thread the signal lands: lock-free atomics are safe there.
std::atomic<int> StopSignal{0};
// The exit code once the game is over (everything saved, torn down and flushed), -1 before: a signal
// from then on ends the process with it at once, as the signal's own code when the run ended well.
std::atomic<int> RunOver{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
    int none = 0;
    StopSignal.compare_exchange_strong(none, signal);
    if (const int over = RunOver.load(); over >= 0) {
        std::_Exit(over == 0 ? 128 + signal : over);
    }
}

// Every loop of the run tests StopSignal once a frame (or once a wait of at most 100 ms while the
// window is paused), so the frames end and everything is torn down in the usual order. Restarting
// calls keeps a save in progress from failing halfway on EINTR; the handler resets itself, so a second
// signal ends a run that no longer stops at once. A hangup (the terminal closed) stops as the others
// do. A closed pipe is not a signal but a failed write, which the run notices and stops on.
void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

// Standard output failed a write (a reader such as `head` that went away, a full disk): nothing more
// the run says reaches anyone, so it stops. The error flag stays set once a write failed.
bool OutputFailed() { return std::ferror(stdout) != 0; }

// A pipe whose reader is gone reports an error to poll; a file or terminal that failed does not.
bool OutputPipeClosed() {
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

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

// PNGs of the frames drawn offscreen, named by frame count, at fixed steps of game time.
class Screenshots {
public:
    Screenshots(fs::path dir, std::optional<double> every, int width, int height)
        : _dir(std::move(dir)), _every(every), _width(width), _height(height) {
        if (_every) {
            _next = *_every;
        }
    }

    // False with the reason on stderr when an image cannot be written.
    bool AfterFrame(Platform::Engine& engine) {
        const double time = engine.GetClock().time + 1e-9;
        if (!_every || time < _next) {
            return true;
        }
        // A frame that passes several due times takes one image for them all, and the next one due is
        // the first after this frame, found in one step: an interval far below a frame would take for
        // ever to walk through, and just gives an image every frame.
        _next = std::max(_next, (std::floor(time / *_every) + 1) * *_every);
        return Shoot(engine);
    }

    bool AtEnd(Platform::Engine& engine) {
        return engine.GetClock().frameCount == _lastFrame ? true : Shoot(engine);
    }

private:
    bool Shoot(Platform::Engine& engine) {
        Platform::Scene* scene = engine.ActiveScene();
        if (scene == nullptr) {
            return true;
        }
        try {
            if (!_renderer) {
                // Four screenfuls of pictures kept besides the shot's own, as the window keeps at
                // least: the road level's shots at 540 x 960 rasterised 105 pictures with that and 103
                // with 16 MB, which was 8 MB more at the peak.
                Platform::Sdl::SceneRenderer::Options drawing;
                drawing.textures.maxBytes = int64_t{4} * _width * _height * 4;
                _renderer = std::make_unique<Platform::Sdl::SceneRenderer>(_width, _height, drawing);
            }
            _renderer->Draw(*scene);
        } catch (const std::exception& e) {
            std::cerr << "quillmere: cannot draw a screenshot: " << e.what() << "\n";
            return false;
        }
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png",
                      static_cast<long long>(engine.GetClock().frameCount));
        std::string error;
        if (!_renderer->SavePng((_dir / name).string(), &error)) {
            std::cerr << "quillmere: cannot save " << (_dir / name).string() << ": " << error << "\n";
            return false;
        }
        _lastFrame = engine.GetClock().frameCount;
        return true;
    }

    fs::path _dir;
    std::optional<double> _every;
    double _next = 0;
    int64_t _lastFrame = -1;
    int _width;
    int _height;
    std::unique_ptr<Platform::Sdl::SceneRenderer> _renderer;
};

// A run on the recording devices (headless, or a window without a sound device or anything that
// rumbles) plays no sound and gives no pulse: it writes them to the log instead, so whoever drives it
// (a script, a test) sees what the game did.
class RecordedReport {
public:
    void AfterFrame(Platform::Engine& engine) {
        // Most frames report nothing: the time is written only for a frame that does.
        const auto at = [&] {
            return " at " + Platform::FormatFloat(static_cast<float>(engine.GetClock().time)) + " s of game time";
        };
        auto& audio = engine.Extension<Platform::AudioSystem>();
        if (dynamic_cast<Platform::RecordingAudioDevice*>(&audio.Device()) != nullptr) {
            for (const Platform::AudioEvent& e : audio.Events()) {
                if (e.kind == Platform::AudioEvent::Kind::Started) {
                    engine.GetLog().Message("[Recorded] Sound " + e.clip + " from '" + e.source + "'" + at());
                }
            }
            // Told once, then forgotten: a long headless run (a soak, the bot over many levels) would
            // otherwise keep every sound it ever asked for.
            audio.Recording().Clear();
        }
        auto& haptics = engine.Extension<Platform::Haptics>();
        if (dynamic_cast<Platform::RecordingHapticDevice*>(&haptics.Device()) != nullptr) {
            for (const int pulses = haptics.PulseCount(); _pulses < pulses; ++_pulses) {
                engine.GetLog().Message("[Recorded] Pulse" + at());
            }
        }
    }

private:
    int _pulses = 0;
};

// A script's last event is followed by this much game time, so what it set off plays out.
constexpr double AfterTheLastInput = 3.0;

// The --record file: a header that says how the run began and how to play it again, then its events.
// False with the reason on stderr when it cannot be written.
bool WriteRecording(const fs::path& file, const std::string& header,
                    const std::vector<Platform::TimedPointerEvent>& events) {
    std::string text = header;
    for (const auto& e : events) {
        text += Quillmere::App::FormatInputEvent(e) + "\n";
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "quillmere: cannot write the recording " << file.string() << "\n";
        return false;
    }
    return true;
}

int Run(const Quillmere::App::RunnerOptions& options, const std::vector<Platform::TimedPointerEvent>* input) {
    // The window first: without a display there is no point loading anything.
    std::unique_ptr<Platform::Sdl::Window> window;
    if (!options.headless) {
        std::string error;
        Platform::Sdl::Window::Options windowOptions;
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        window = Platform::Sdl::Window::Open(windowOptions, &error);
        if (!window) {
            std::cerr << "quillmere: no window (" << error << "); use --headless to run without a display\n";
            return 1;
        }
    }
    std::optional<Screenshots> screenshots;
    if (options.screenshotDir) {
        std::error_code ec;
        fs::create_directories(*options.screenshotDir, ec);
        if (ec) {
            std::cerr << "quillmere: cannot make the screenshot folder " << *options.screenshotDir << ": "
                      << ec.message() << "\n";
            return 1;
        }
        screenshots.emplace(*options.screenshotDir, options.screenshotEvery, options.width, options.height);
    }
    fs::path assets;
    if (options.assetsDir) {
        assets = *options.assetsDir;
    } else if (auto found = FindAssets()) {
        assets = *found;
    } else {
        std::cerr << "quillmere: no assets found (looked in " << QUILLMERE_ASSETS_FROM_BINARY
                  << " beside the binary, " << QUILLMERE_SOURCE_ASSETS << " and " << QUILLMERE_INSTALL_ASSETS
                  << "); give --assets DIR\n";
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
    ro.registerAssets = Quillmere::RegisterGameAssets;
    ro.engine.errorPolicy = Platform::ErrorPolicy::Log;
    ro.coalesceSoonSaves = true;
    ro.engine.seed = options.seedGiven
                         ? options.seed
                         : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The log to its file (the data folder's unless --log names one), the terminal getting what is for
    // it; or with --log - everything to the terminal.
    Quillmere::App::LogFile logFile;
    if (options.logFile != "-") {
        const fs::path file = options.logFile ? fs::path(*options.logFile) : data / "quillmere.log";
        std::string error;
        if (logFile.Open(file, Quillmere::App::LogFile::DefaultCap, &error)) {
            const std::time_t now = std::time(nullptr);
            char when[32] = "";
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
            logFile.WriteRunHeader(std::string("quillmere run of ") + when);
        } else {
            std::cerr << "quillmere: cannot write the log " << file.string() << " (" << error
                      << "); it goes to the terminal\n";
        }
    }
    ro.configureLog = [&logFile](Platform::Log& log) {
        if (!logFile.IsOpen()) {
            log.AddSink(Platform::Log::PrintToStdout);
            return;
        }
        log.AddSink([&logFile](const Platform::LogLine& line) {
            logFile.Write(line);
            if (Quillmere::App::ForTheTerminal(line)) {
                Platform::Log::PrintToStdout(line);
            }
        });
    };

    std::unique_ptr<Platform::Runtime> runtime;
    try {
        runtime = std::make_unique<Platform::Runtime>(ro);
    } catch (const std::exception& e) {
        std::cerr << "quillmere: " << e.what() << "\n";
        return 1;
    }
    Platform::Engine& engine = runtime->GetEngine();
    engine.GetLog().Message("[Runner] Assets from " + assets.string());
    {
        // --lang, else the first of the system's languages the game ships, else English.
        const Platform::Language& language = options.language ? *Platform::FindLanguage(*options.language)
                                                               : Platform::ChooseLanguage(Platform::Sdl::PreferredLanguages());
        std::string error;
        auto& translations = engine.Extension<Platform::Translations>();
        if (!translations.Use(assets, language, error)) {
            // Asked for by name, it is refused; the system's choice falls back to the ids themselves.
            if (options.language) {
                std::cerr << "quillmere: " << error << "\n";
                return 1;
            }
            engine.GetLog().Warning("[Runner] " + error + "; English instead");
            translations.Use(assets, Platform::ShippedLanguages().front(), error);
        }
        engine.GetLog().Message("[Runner] Language " + std::string(translations.Current().code));
    }
    // A run that is to play again the same (headless, from a file, recorded, the bot's) meets each
    // scene at the same frame however fast the machine reads it.
    const bool repeatable = options.headless || input != nullptr || options.recordFile || options.autoplay;
    engine.Scenes().SetWaitForBackgroundReads(repeatable);
    // How the run began, for the recording's header: the saved level and coins as they were.
    const int32_t startLevel = engine.Prefs().GetInt("Level");
    const int32_t startCoins = engine.Prefs().GetInt("Money");
    // Headless runs keep the recording devices: they play nothing and give no pulses.
    // The sound opens beside the scene load and the first frame, not before them.
    Platform::Sdl::DeviceOpening devices(engine, options.headless);
    try {
        engine.Scenes().LoadScene(0);
    } catch (const Platform::SceneLoadError& e) {
        std::cerr << "quillmere: the first scene was rejected:\n" << e.what() << "\n";
        return 1;
    }

    if (input != nullptr) {
        // Installed before the window's loop starts, which plays the window's own mouse beside it.
        engine.Extension<Platform::Input>().MakeSource<Platform::TimedInputSource>(
            engine, Platform::Vector2{static_cast<float>(options.width), static_cast<float>(options.height)},
            *input);
    }
    const Platform::Vector2 windowSize{static_cast<float>(options.width), static_cast<float>(options.height)};
    std::unique_ptr<Quillmere::Autoplay::Autoplayer> autoplayer;
    if (options.autoplay) {
        auto& pointer = engine.Extension<Platform::Input>().MakeSource<Platform::ScriptedInputSource>();
        Quillmere::Autoplay::Autoplayer::Settings settings;
        settings.levels = options.levels;
        settings.seed = ro.engine.seed;
        settings.strength = options.strength;
        settings.attempts = options.attempts;
        settings.onLevel = [&engine](const Quillmere::Autoplay::LevelReport& report) {
            engine.GetLog().Message(Quillmere::Autoplay::FormatLevelReport(report));
        };
        autoplayer = std::make_unique<Quillmere::Autoplay::Autoplayer>(engine, pointer, settings);
    }
    // Autoplay's run ends a script's time after its last input: without --record only that is kept.
    std::optional<Platform::InputRecorder> recorder;
    if (options.recordFile || autoplayer) {
        recorder.emplace(engine, windowSize, options.recordFile.has_value());
    }
    double limit = options.seconds.value_or(-1);
    if (input != nullptr && !options.seconds) {
        limit = (input->empty() ? 0.0 : input->back().time) + AfterTheLastInput;
    }
    bool autoplayEnded = false;
    // A scene the bot cannot play (no orbit, no start button) ends the run with the reason.
    std::string autoplayError;
    const auto beforeFrame = [&](float delta) {
        if (!autoplayer || autoplayEnded) {
            return;
        }
        try {
            autoplayer->BeforeFrame(delta);
        } catch (const std::exception& e) {
            autoplayError = e.what();
            autoplayEnded = true;
            limit = 0;
            return;
        }
        if (autoplayer->Finished()) {
            autoplayEnded = true;
            if (!options.seconds) {
                limit = recorder->LastTime().value_or(0.0) + AfterTheLastInput;
            }
        }
    };
    bool shotsOk = true;
    const auto keepRunning = [&] {
        return StopSignal == 0 && !OutputFailed() && shotsOk && (limit < 0 || engine.GetClock().time + 1e-9 < limit);
    };
    RecordedReport report;
    const auto afterFrame = [&] {
        report.AfterFrame(engine);
        if (screenshots) {
            shotsOk = screenshots->AfterFrame(engine);
        }
    };
    if (window) {
        engine.GetLog().Message("[Runner] Window open, drawn with " + window->RendererName());
        Platform::Sdl::Window::Loop loop;
        loop.keepRunning = keepRunning;
        loop.beforeFrame = beforeFrame;
        loop.afterFrame = afterFrame;
        // The bot predicts its frames, and a recording plays again headless: both want a headless
        // run's frames.
        loop.fixedFrames = autoplayer != nullptr || options.recordFile.has_value();
        window->Run(engine, loop);
    } else {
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
    // The process ends once the game is torn down: what the asset check read goes with it.
    engine.Assets().LeaveDescriptionsToTheProcessEnd();
    if (StopSignal != 0) {
        engine.GetLog().Message(std::string("[Runner] Stopped by ") + SignalName(StopSignal) + " at " +
                                Platform::FormatFloat(static_cast<float>(engine.GetClock().time)) + " s of game time");
    } else if (OutputFailed()) {
        // Said to the log file: the terminal is what failed.
        engine.GetLog().Message(std::string("[Runner] Stopped: the standard output ") +
                                (OutputPipeClosed() ? "was closed" : "failed a write") + " at " +
                                Platform::FormatFloat(static_cast<float>(engine.GetClock().time)) + " s of game time");
    }
    bool failed = false;
    if (!autoplayError.empty()) {
        std::cerr << "quillmere: " << autoplayError << "\n";
        failed = true;
    }
    if (autoplayer) {
        const auto& reports = autoplayer->Reports();
        int lost = 0;
        int won = 0;
        double seconds = 0;
        for (const auto& r : reports) {
            lost += r.lostAttempts;
            won += r.won ? 1 : 0;
            seconds += r.seconds;
        }
        const bool gaveUp = won < static_cast<int>(reports.size());
        engine.GetLog().Message("[Autoplay] " + std::to_string(won) + " of " + std::to_string(options.levels) +
                                " level(s) won, " + std::to_string(lost) + " lost attempt(s), " +
                                fmt::format("{:.1f}", seconds) + " s of game time, coins " +
                                std::to_string(engine.Prefs().GetInt("Money")) +
                                (gaveUp                    ? ": level " + std::to_string(reports.back().level) + " was not won"
                                 : !autoplayer->Finished() ? ": stopped before the end"
                                                           : ""));
        failed = failed || gaveUp;
    }
    if (options.recordFile) {
        const std::string seed = std::to_string(ro.engine.seed);
        const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
        const std::string header =
            "# Recorded by quillmere" + std::string(autoplayer ? " (autoplay)" : "") + ", seed " + seed + ", size " +
            size + ", from saved Level " + std::to_string(startLevel) + " and Money " + std::to_string(startCoins) +
            " (0: none saved).\n"
            "# Play it again from a data folder as it was then: quillmere --headless --input FILE --seed " +
            seed + " --size " + size + "\n# (it ended at " +
            Platform::FormatFloat(static_cast<float>(engine.GetClock().time)) +
            " s of game time; a run that stopped otherwise than 3 s after its last event wants --seconds that).\n"
            "# seconds  verb  x  y   (window pixels from the top-left corner)\n";
        if (!WriteRecording(*options.recordFile, header, recorder->Events())) {
            return 1;
        }
    }
    // The last frame is pictured however the run ended.
    if (!shotsOk || (screenshots && !screenshots->AtEnd(engine))) {
        return 1;
    }
    return failed ? 1 : 0;
}

// The game from its options to its end; the code before a signal or the output has its say.
int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = "quillmere";
    const auto parsed = Quillmere::App::ParseRunnerOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << program << ": " << parsed.error << "\n" << Quillmere::App::Usage(program);
        return 2;
    }
    if (parsed.options.headless) {
        KeepLargeBlocksOutOfTheHeap();
    }
    if (parsed.options.help) {
        std::cout << Quillmere::App::Usage(program);
        return 0;
    }
    // A refused input file is a refused option: nothing has run yet.
    std::optional<Quillmere::App::InputScript> input;
    if (parsed.options.inputFile) {
        input = Quillmere::App::LoadInputScript(*parsed.options.inputFile, parsed.options.width,
                                                parsed.options.height);
        if (!input->error.empty()) {
            std::cerr << program << ": " << input->error << "\n";
            return 2;
        }
    }
    // Stopped before the game began: there is nothing to tear down or keep.
    return StopSignal == 0 ? Run(parsed.options, input ? &input->events : nullptr) : 0;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything is read or saved: a signal from the first moment stops the run cleanly.
    InstallStopHandlers();
    int code = Main(argc, argv);
    std::cout.flush();
    std::fflush(stdout);
    // What the run said did not all reach the terminal: a reader that went away is the stop a shell
    // knows from a pipe (128 + SIGPIPE, as if the write had killed it, but after the teardown); any
    // other failure is an error.
    if (code == 0 && OutputFailed()) {
        if (OutputPipeClosed()) {
            code = 128 + SIGPIPE;
        } else {
            std::cerr << "quillmere: cannot write to the standard output\n";
            code = 1;
        }
    }
    // From here a signal ends the process itself with the code it would have had; one that came
    // before is read after this, so none is lost between.
    RunOver = code;
    const int signal = StopSignal;
    // A stopped run did not reach its end: the shell's code for the signal tells a script so.
    return code == 0 && signal != 0 ? 128 + signal : code;
}
