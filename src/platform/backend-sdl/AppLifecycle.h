#pragma once

#include <optional>
#include <string>

union SDL_Event;

namespace Platform {
class Engine;
}

namespace Platform::Sdl {

// Whether the game may run frames, from SDL's window and app events. Each reason to stop is kept
// apart (minimised, hidden, out of focus, in the background), so the game resumes only when none
// is left. A window shown or restored again counts as back in focus too: window managers focus what
// they restore, and without one (a bare X server, a kiosk) focus never comes back by itself, which
// would leave the game frozen on screen.
class AppLifecycle {
public:
    // Other events are ignored.
    void Handle(const SDL_Event& event);
    bool Paused() const { return _minimised || _hidden || _unfocused || _background; }
    // Why, in words for the log ("minimised, out of focus"); empty while running.
    std::string Reasons() const;
    bool QuitRequested() const { return _quit; }

private:
    bool _minimised = false;
    bool _hidden = false;
    bool _unfocused = false;
    bool _background = false;
    bool _quit = false;
};

// Holds the engine while paused: sound is paused on the way in and resumed on the way out, and the
// time spent paused never reaches the game clock. Times are real seconds from any steady origin.
class PauseGate {
public:
    explicit PauseGate(Engine& engine, double now);

    // The delta to run the next frame with, or nothing while paused.
    std::optional<float> Next(bool paused, double now);

private:
    Engine& _engine;
    double _last;
    bool _paused = false;
};

} // namespace Platform::Sdl
