#include "platform/backend-sdl/SdlWindow.h"

#include "platform/backend-sdl/AppLifecycle.h"
#include "platform/backend-sdl/SdlInputSource.h"
#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/FramePacer.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace Platform::Sdl {

std::unique_ptr<Window> Window::Open(const Options& options, std::string* error) {
    const auto fail = [&](const std::string& what) {
        if (error != nullptr) {
            *error = what + ": " + SDL_GetError();
        }
        return std::unique_ptr<Window>();
    };
    std::unique_ptr<Window> w(new Window());
    w->_openedAt = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail("cannot start SDL's video");
    }
    w->_videoInitialised = true;
    // Without a screen SDL falls back to drivers that show nothing; only take them when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        if (error != nullptr) {
            *error = "no display found, SDL only offers its '" + name + "' video driver";
        }
        return nullptr;
    }
    w->_window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->_window == nullptr) {
        return fail("cannot open the window");
    }
    if (name == "x11") {
        // A software renderer's frames reach an X window through X's own shared images; SDL would
        // otherwise show them through an OpenGL renderer of its own that waits for vsync, holding
        // the game to the display's rate. The user's own setting of the hint still wins.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (w->_renderer == nullptr) {
        w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    if (w->_renderer == nullptr) {
        w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w->_renderer == nullptr) {
        return fail("cannot make a renderer for the window");
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(w->_renderer, &info) == 0) {
        w->_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    return w;
}

Window::~Window() {
    // Its textures belong to the renderer and go first.
    _scene.reset();
    if (_renderer != nullptr) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
    }
    if (_videoInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

Vector2 Window::WindowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 Window::DrawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::string Window::RendererName() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(_renderer, &info) == 0 && info.name != nullptr ? info.name : "unknown";
}

bool Window::PollEvents(SdlInputSource* input) {
    if (input != nullptr) {
        input->SetViewSize(WindowSize(), DrawableSize());
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        _lifecycle.Handle(event);
        if (event.type == SDL_WINDOWEVENT) {
            if (input != nullptr && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                input->SetViewSize(WindowSize(), DrawableSize());
            }
        } else if (input != nullptr) {
            input->Handle(event);
        }
    }
    return !_lifecycle.QuitRequested();
}

void Window::WaitForEvents(int timeoutMs) {
    SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void Window::Present(Scene* scene) {
    const Vector2 size = DrawableSize();
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    if (w <= 0 || h <= 0) {
        return;
    }
    if (scene != nullptr) {
        // Drawn at the renderer's output size, whatever it is this frame; the cache's cap is sized by
        // the first screen, which is close enough to any later one.
        if (!_scene) {
            _scene = std::make_unique<SceneRenderer>(*_renderer, SceneRenderer::Live(w, h));
        }
        _scene->Draw(*scene);
    } else {
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
    }
    SDL_RenderPresent(_renderer);
}

void Window::Run(Engine& engine, const std::function<bool()>& keepRunning,
                 const std::function<void()>& afterFrame) {
    Loop loop;
    loop.keepRunning = keepRunning;
    loop.afterFrame = afterFrame;
    Run(engine, loop);
}

void Window::Run(Engine& engine, const Loop& loop) {
    const auto& keepRunning = loop.keepRunning;
    const auto frame = [&](float delta) {
        if (loop.beforeFrame) {
            loop.beforeFrame(delta);
        }
        engine.Frame(delta);
        if (loop.afterFrame) {
            loop.afterFrame();
        }
    };
    // Real time not yet played, in fixed frames.
    double owed = 0;
    auto& inputs = engine.Extension<Input>();
    std::unique_ptr<InputSource> script = inputs.TakeSource();
    SdlInputSource* mouse = nullptr;
    if (script) {
        auto& both = inputs.MakeSource<CombinedInputSource>();
        mouse = &both.Add(std::make_unique<SdlInputSource>());
        both.Add(std::move(script));
    } else {
        mouse = &inputs.MakeSource<SdlInputSource>();
    }
    SdlInputSource& input = *mouse;
    using Clock = std::chrono::steady_clock;
    const auto seconds = [] {
        return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    };
    PauseGate gate(engine, seconds());
    double frameStart = seconds();
    bool wasPaused = false;
    // Paced by the measured clock on every renderer: a software renderer may not wait for vsync,
    // a driver may ignore it, and a display may refresh at another rate than the game's.
    FramePacer pacer;
    int vsyncFor = 0;
    // A second's worth of frames with vsync on, to see whether it is what holds them back.
    int measuredFrames = 0;
    double measureStart = 0;
    double blockedInPresent = 0;
    bool shown = false;
    while (keepRunning()) {
        if (!PollEvents(&input)) {
            break;
        }
        if (Paused() != wasPaused) {
            wasPaused = Paused();
            // Both lines give the game clock: a pause that held it shows the same time twice.
            const std::string at =
                FormatFloat(static_cast<float>(engine.GetClock().time)) + " s of game time";
            engine.GetLog().Message(wasPaused ? "[Runner] Paused (" + _lifecycle.Reasons() + ") at " + at
                                              : "[Runner] Resumed at " + at);
        }
        if (Paused()) {
            gate.Next(true, seconds());
            WaitForEvents(100);
            continue;
        }
        const int fps = engine.GetClock().targetFrameRate > 0 ? engine.GetClock().targetFrameRate : 60;
        if (fps != vsyncFor) {
            vsyncFor = fps;
            measuredFrames = 0;
            // Vsync only where the display refreshes at least as often as the game asks: slower, it
            // would hold every frame to the display's rate (60 where the game wants 120).
            SDL_DisplayMode mode{};
            const int display = SDL_GetWindowDisplayIndex(_window);
            const bool slowDisplay = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                                     mode.refresh_rate > 0 && mode.refresh_rate < fps;
            if (SDL_RenderSetVSync(_renderer, slowDisplay ? 0 : 1) == 0) {
                _vsync = !slowDisplay;
            }
        }
        for (double wait = pacer.WaitBefore(seconds()); wait > 0; wait = pacer.WaitBefore(seconds())) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        frameStart = seconds();
        pacer.Started(frameStart, fps);
        const float real = *gate.Next(false, frameStart);
        if (loop.fixedFrames) {
            // The very delta a headless run takes.
            const float step = 1.0f / static_cast<float>(fps);
            owed = std::min(owed + real, 4.0 * step);
            while (owed + 1e-9 >= step && keepRunning()) {
                frame(step);
                owed -= step;
            }
        } else {
            frame(real);
        }
        const double presentStart = seconds();
        Present(engine.ActiveScene());
        if (_vsync) {
            // A display that refreshes slower than the game asks, and says nothing of its rate: the
            // frames come late and most of the wait is in the present. Pacing alone keeps the rate.
            if (measuredFrames == 0) {
                measureStart = frameStart;
                blockedInPresent = 0;
            }
            blockedInPresent += seconds() - presentStart;
            if (++measuredFrames > fps) {
                const double took = seconds() - measureStart;
                if (took > 1.1 * measuredFrames / fps && blockedInPresent > 0.25 * took &&
                    SDL_RenderSetVSync(_renderer, 0) == 0) {
                    _vsync = false;
                }
                measuredFrames = 0;
            }
        }
        if (!shown) {
            shown = true;
            engine.GetLog().Message("[Runner] First frame on screen " +
                                    std::to_string(static_cast<int>(std::lround((seconds() - _openedAt) * 1000))) +
                                    " ms after the window began to open");
        }
    }
    engine.Extension<Input>().SetSource(nullptr);
}

} // namespace Platform::Sdl
