#include "platform/backend-sdl/AppLifecycle.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

#include <SDL.h>

namespace Platform::Sdl {

void AppLifecycle::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        _quit = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        _background = true;
        break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        _background = false;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            _minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            _minimised = false;
            _unfocused = false;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            _hidden = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            _hidden = false;
            _unfocused = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _unfocused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _unfocused = false;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

std::string AppLifecycle::Reasons() const {
    std::string out;
    const auto add = [&out](bool on, const char* why) {
        if (on) {
            out += (out.empty() ? "" : ", ") + std::string(why);
        }
    };
    add(_minimised, "minimised");
    add(_hidden, "hidden");
    add(_unfocused, "out of focus");
    add(_background, "in the background");
    return out;
}

PauseGate::PauseGate(Engine& engine, double now) : _engine(engine), _last(now) {}

std::optional<float> PauseGate::Next(bool paused, double now) {
    if (paused) {
        if (!_paused) {
            _engine.Extension<AudioSystem>().PauseAll();
            _paused = true;
        }
        return std::nullopt;
    }
    if (_paused) {
        _engine.Extension<AudioSystem>().ResumeAll();
        _paused = false;
        // Resume where it stopped: the pause is not game time.
        _last = now;
    }
    const double delta = now - _last;
    _last = now;
    return static_cast<float>(delta);
}

} // namespace Platform::Sdl
