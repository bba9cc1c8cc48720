// The game in a browser page (web/index.html). The page mounts the saved data before main runs and
// the browser owns the loop: main sets the game up on the heap and returns, then the browser calls
// StepGame once per animation frame. Nothing a frame touches may live on main's stack.

#include "app/GameStart.h"
#include "platform/Runtime.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/AppLifecycle.h"
#include "platform/backend-sdl/SdlAudioDevice.h"
#include "platform/backend-sdl/SdlInputSource.h"
#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/backend-sdl/SdlWindow.h"
#include "platform/core/Clock.h"
#include "platform/core/Result.h"
#include "platform/core/Text.h"
#include "platform/core/Version.h"
#include "platform/haptics/HapticDevice.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"

#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Where the page puts things: the packaged assets, and the folder it mirrors to IndexedDB.
constexpr const char* AssetsFolder = "/assets";
constexpr const char* SavesFolder = "/saves";

// The phone's vibration motor. Callers check the player's vibration switch; this does not.
class WebHapticDevice final : public Platform::HapticDevice {
public:
    void MediumPulse() override {
        // navigator.vibrate is missing on some browsers (Safari) and refused before the first touch.
        EM_ASM({
            if (Module.onPulse) Module.onPulse();
            if (navigator.vibrate) navigator.vibrate(40);
        });
    }
};

struct WebOptions {
    std::optional<uint64_t> seed;
    // Frames run only when the page asks (quillmere_run_frames), each one fixed step long: a test
    // plays recorded touches on the same frames the recording was made on.
    bool manualFrames = false;
};

// The page's arguments (?seed=N&manual in its address). A bad one stops the start with its name.
Platform::Result<WebOptions> ParseOptions(const std::vector<std::string_view>& args) {
    WebOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--manual-frames") {
            options.manualFrames = true;
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            const std::string_view s = args[++i];
            uint64_t seed = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
            if (ec != std::errc() || end != s.data() + s.size() || s.empty()) {
                return Platform::Failure{"--seed wants a whole number, not '" + std::string(s) + "'"};
            }
            options.seed = seed;
        } else {
            return Platform::Failure{"unknown argument '" + std::string(args[i]) + "'"};
        }
    }
    return options;
}

double NowSeconds() { return emscripten_get_now() / 1000.0; }

// Everything the frames touch, made once and kept for the page's life.
class WebGame {
public:
    static std::unique_ptr<WebGame> Start(const WebOptions& options) {
        std::unique_ptr<WebGame> game(new WebGame());
        std::string error;
        game->_window = Platform::Sdl::Window::Open({}, &error);
        if (!game->_window) {
            std::cerr << "quillmere: no canvas to draw on (" << error << ")\n";
            return nullptr;
        }
        Quillmere::App::GameSettings settings;
        settings.assets = AssetsFolder;
        settings.data = SavesFolder;
        // Without a seed, the browser's own random numbers (random_device reads crypto.getRandomValues).
        std::random_device entropy;
        settings.seed = options.seed.value_or((static_cast<uint64_t>(entropy()) << 32) | entropy());
        settings.configureLog = [](Platform::Log& log) { log.AddSink(Platform::Log::PrintToStdout); };
        auto started = Quillmere::App::StartRuntime(settings);
        if (!started) {
            std::cerr << "quillmere: " << started.Error() << "\n";
            return nullptr;
        }
        game->_runtime = std::move(started).Value();
        // The load may have set a bad file aside or removed a leftover: that reaches IndexedDB too.
        auto& prefs = game->_runtime->Prefs();
        prefs.SetAfterSave(SyncSaves);
        SyncSaves();

        Platform::Engine& engine = game->Engine();
        std::string why;
        if (auto audio = Platform::Sdl::SdlAudioDevice::Open(why)) {
            engine.Extension<Platform::AudioSystem>().SetDevice(std::move(audio));
        } else {
            engine.GetLog().Message("[Audio] No sound device (" + why + "): playing silently");
        }
        engine.Extension<Platform::Haptics>().SetDevice(std::make_unique<WebHapticDevice>());
        game->_input = &engine.Extension<Platform::Input>().MakeSource<Platform::Sdl::SdlInputSource>();
        if (const auto loaded = Quillmere::App::LoadFirstScene(engine); !loaded) {
            std::cerr << "quillmere: " << loaded.Error() << "\n";
            return nullptr;
        }
        game->_manual = options.manualFrames;
        game->_gate = std::make_unique<Platform::Sdl::PauseGate>(engine, NowSeconds());
        engine.GetLog().Message("[Runner] Quillmere " + std::string(Platform::GameVersion()) +
                                " in the browser, drawn with " + game->_window->RendererName());
        return game;
    }

    Platform::Engine& Engine() { return _runtime->GetEngine(); }

    // One animation frame of the browser.
    void Step() {
        if (_manual) {
            if (!_drawn) {
                Draw();
            }
            return;
        }
        _window->PollEvents(_input);
        // Only a hidden page stops the game: on a phone an unfocused page in view is still played.
        const std::optional<float> delta = _gate->Next(_hidden, NowSeconds());
        if (!delta) {
            return;
        }
        const double start = emscripten_get_now();
        Engine().Frame(*delta);
        if (Refused()) {
            return;
        }
        const double drawStart = emscripten_get_now();
        Draw();
        const double end = emscripten_get_now();
        Record(_work, end - start);
        Record(_engineWork, drawStart - start);
    }

    // The fixed step of the page's frames: what the game binary runs headless.
    float FixedDelta() const {
        const Platform::Clock& clock = _runtime->GetEngine().GetClock();
        return 1.0f / static_cast<float>(clock.targetFrameRate > 0 ? clock.targetFrameRate : 60);
    }
    // The game time the next fixed-step frame will have, by the clock's scale now.
    double NextFrameTime() const {
        const Platform::Clock& clock = _runtime->GetEngine().GetClock();
        return clock.time + std::min(FixedDelta(), clock.maximumDeltaTime) * clock.timeScale;
    }

    // Fixed-step frames on the page's request, drawn once at the end; the number run.
    int RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            _window->PollEvents(_input);
            Engine().Frame(FixedDelta());
        }
        Draw();
        return count;
    }

    // Runs frames until the next one would reach `time`, so a touch sent now lands on the frame a
    // recording made with the game binary's fixed step put it on. At most `limit` frames.
    int RunFramesBefore(double time, int limit) {
        int count = 0;
        while (count < limit && NextFrameTime() + Platform::WaitTolerance < time) {
            _window->PollEvents(_input);
            Engine().Frame(FixedDelta());
            ++count;
        }
        Draw();
        return count;
    }

    void SetHidden(bool hidden) {
        if (hidden == _hidden) {
            return;
        }
        _hidden = hidden;
        const std::string at = Platform::FormatFloat(static_cast<float>(Engine().GetClock().time)) + " s of game time";
        Engine().GetLog().Message(hidden ? "[Runner] Paused (hidden) at " + at : "[Runner] Resumed at " + at);
        // Sound stops now, not at the next frame: a hidden page gets none.
        _gate->Next(hidden, NowSeconds());
    }

    // Frame work in ms of the frames since the last reset, at a quantile: the whole frame (engine
    // and drawing), or the engine's frame alone.
    double FrameWork(double quantile, bool engineOnly) const {
        const std::vector<double>& work = engineOnly ? _engineWork : _work;
        if (work.empty()) {
            return -1;
        }
        std::vector<double> sorted = work;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<size_t>(quantile * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(at, sorted.size() - 1)];
    }
    // The software drawing alone, in ms per frame over `count` frames: the current scene drawn into an
    // offscreen image of the canvas's size, not shown. The rest of a frame's drawing is the upload.
    double OffscreenDrawWork(int count) {
        Platform::Scene* scene = Engine().ActiveScene();
        if (scene == nullptr || count <= 0) {
            return -1;
        }
        const Platform::Vector2 size = _window->DrawableSize();
        Platform::Sdl::SceneRenderer renderer(static_cast<int>(size.x), static_cast<int>(size.y));
        renderer.Draw(*scene); // the pictures rasterised at this size first, as the window's renderer has them
        const double start = emscripten_get_now();
        for (int i = 0; i < count; ++i) {
            renderer.Draw(*scene);
        }
        return (emscripten_get_now() - start) / count;
    }

    void ResetFrameWork() {
        _work.clear();
        _engineWork.clear();
    }

private:
    WebGame() = default;

    // A level template is checked when its level comes: a broken one stops the page's frames with the
    // start's refusal.
    bool Refused() {
        const std::string& refusal = Engine().Scenes().Refusal();
        if (refusal.empty()) {
            return false;
        }
        std::cerr << "quillmere: the first scene was rejected:\n" << refusal << "\n";
        emscripten_cancel_main_loop();
        return true;
    }

    static void SyncSaves() {
        EM_ASM({
            if (Module.syncSaves) Module.syncSaves();
        });
    }

    void Draw() {
        _window->Present(Engine().ActiveScene());
        if (!_drawn) {
            _drawn = true;
            EM_ASM({
                if (Module.onFirstFrame) Module.onFirstFrame();
            });
        }
    }

    static void Record(std::vector<double>& work, double ms) {
        // A minute at 60 fps is plenty for a median and keeps a long session's memory flat.
        if (work.size() >= 3600) {
            work.erase(work.begin(), work.begin() + 1800);
        }
        work.push_back(ms);
    }

    // The window outlives the runtime: the engine's devices close SDL subsystems the window opened.
    std::unique_ptr<Platform::Sdl::Window> _window;
    std::unique_ptr<Platform::Runtime> _runtime;
    Platform::Sdl::SdlInputSource* _input = nullptr;
    std::unique_ptr<Platform::Sdl::PauseGate> _gate;
    std::vector<double> _work;
    std::vector<double> _engineWork;
    bool _manual = false;
    bool _hidden = false;
    bool _drawn = false;
};

// Made by main, never freed: the page lives as long as the game.
WebGame* Game = nullptr;

void StepGame(void* game) { static_cast<WebGame*>(game)->Step(); }

} // namespace

// What the page calls: visibility, and for its tests the clock, the saves and fixed-step frames.
extern "C" {
EMSCRIPTEN_KEEPALIVE void quillmere_set_hidden(int hidden) {
    if (Game != nullptr) {
        Game->SetHidden(hidden != 0);
    }
}
EMSCRIPTEN_KEEPALIVE double quillmere_game_time() { return Game != nullptr ? Game->Engine().GetClock().time : -1; }
EMSCRIPTEN_KEEPALIVE int quillmere_target_frame_rate() {
    return Game != nullptr ? Game->Engine().GetClock().targetFrameRate : 0;
}
// Seconds of game time in one frame of the manual mode (the page's ?manual, its tests' frames).
EMSCRIPTEN_KEEPALIVE double quillmere_frame_step() { return Game != nullptr ? Game->FixedDelta() : -1; }
EMSCRIPTEN_KEEPALIVE int quillmere_run_frames(int count) { return Game != nullptr ? Game->RunFrames(count) : 0; }
EMSCRIPTEN_KEEPALIVE int quillmere_run_frames_before(double time, int limit) {
    return Game != nullptr ? Game->RunFramesBefore(time, limit) : 0;
}
EMSCRIPTEN_KEEPALIVE double quillmere_next_frame_time() { return Game != nullptr ? Game->NextFrameTime() : -1; }
EMSCRIPTEN_KEEPALIVE double quillmere_frame_work(double quantile, int engineOnly) {
    return Game != nullptr ? Game->FrameWork(quantile, engineOnly != 0) : -1;
}
EMSCRIPTEN_KEEPALIVE double quillmere_offscreen_draw_work(int count) {
    return Game != nullptr ? Game->OffscreenDrawWork(count) : -1;
}
EMSCRIPTEN_KEEPALIVE void quillmere_reset_frame_work() {
    if (Game != nullptr) {
        Game->ResetFrameWork();
    }
}
}

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto options = ParseOptions(args);
    if (!options) {
        std::cerr << "quillmere: " << options.Error() << "\n";
        return 2;
    }
    auto game = WebGame::Start(*options);
    if (!game) {
        return 1;
    }
    Game = game.release();
    // 0 frames a second: the browser's animation frames. main returns; the game stays on the heap.
    emscripten_set_main_loop_arg(StepGame, Game, 0, false);
    return 0;
}
