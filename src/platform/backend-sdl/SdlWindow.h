#pragma once

#include "platform/backend-sdl/AppLifecycle.h"
#include "platform/core/Math.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace Platform {
class Engine;
class Scene;
} // namespace Platform

namespace Platform::Sdl {

class SceneRenderer;
class SdlInputSource;

// The game's window: portrait, resizable, drawn at the screen's full pixel density with vsync. The
// scene is drawn by SceneRenderer straight on the window's renderer (accelerated where the system has
// one, its textures kept on the GPU), at the drawable size.
class Window {
public:
    struct Options {
        int width = 540;
        int height = 960;
        std::string title = "Quillmere";
    };

    // Null with the reason in `error` when there is no display or no renderer.
    static std::unique_ptr<Window> Open(const Options& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands pointer events to `input` (may be null). False once the player asked to quit.
    bool PollEvents(SdlInputSource* input);
    // Minimised, hidden, out of focus or sent to the background: no frames should run.
    bool Paused() const { return _lifecycle.Paused(); }
    // Sleeps until an event arrives or `timeoutMs` passes.
    void WaitForEvents(int timeoutMs);
    // Draws the scene (black without one) and shows it.
    void Present(Scene* scene);

    Vector2 WindowSize() const;
    Vector2 DrawableSize() const;
    bool HasVsync() const { return _vsync; }
    std::string RendererName() const;

    struct Loop {
        std::function<bool()> keepRunning;
        // Before each engine frame, with the delta it is about to run with.
        std::function<void(float delta)> beforeFrame;
        std::function<void()> afterFrame;
        // Frames of exactly one target-frame-rate step each, as many as real time has room for between
        // two pictures (at most four; a slower machine plays slower): the game times are those of a
        // headless run, so what happens in the window plays again headless to the same frames.
        // Otherwise one frame a picture, as long as the real time between them.
        bool fixedFrames = false;
    };

    // Runs the engine in real time until the window closes or `keepRunning` says no. Installs an
    // SdlInputSource as the engine's input; a source already installed (a script) keeps playing
    // beside it, after the window's events of each frame. `afterFrame` runs after each engine frame.
    void Run(Engine& engine, const std::function<bool()>& keepRunning,
             const std::function<void()>& afterFrame = {});
    void Run(Engine& engine, const Loop& loop);

private:
    Window() = default;

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SceneRenderer> _scene;
    AppLifecycle _lifecycle;
    bool _vsync = false;
    bool _videoInitialised = false;
    // When Open began, for the start-up time told once the first frame is on screen.
    double _openedAt = 0;
};

} // namespace Platform::Sdl
