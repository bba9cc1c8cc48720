#include "platform/input/InputRecorder.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/Project.h"

#include <cmath>

namespace Platform {

namespace {

// The float nearest `guess` whose forward mapping gives `target` exactly, when one lies a few floats
// away; the guess otherwise.
template <class Forward> float Exact(float guess, float target, Forward forward) {
    if (forward(guess) == target) {
        return guess;
    }
    float below = guess;
    float above = guess;
    for (int i = 0; i < 16; ++i) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        if (forward(above) == target) {
            return above;
        }
        if (forward(below) == target) {
            return below;
        }
    }
    return guess;
}

} // namespace

InputRecorder::InputRecorder(Engine& engine, Vector2 windowSize, bool keepEvents)
    : _engine(engine), _window(windowSize), _keep(keepEvents),
      // After the Input stage, which the runtime hooked in first.
      _hook(engine.Hook(FrameStage::Input).Subscribe([this] { AfterInput(); })) {
    const InputState& state = engine.Extension<Input>().State();
    _held = state.held[0];
    _last = state.mousePosition;
}

Vector2 InputRecorder::WindowPointOf(Vector2 screen, Vector2 windowSize, Vector2 screenSize) {
    const float sx = windowSize.x > 0 ? screenSize.x / windowSize.x : 1.0f;
    const float sy = windowSize.y > 0 ? screenSize.y / windowSize.y : 1.0f;
    // One axis at a time: WindowPointToScreen maps each on its own.
    const auto x = Exact(screen.x / sx, screen.x, [&](float v) {
        return WindowPointToScreen({v, 0}, windowSize, screenSize).x;
    });
    const auto y = Exact((screenSize.y - screen.y) / sy, screen.y, [&](float v) {
        return WindowPointToScreen({0, v}, windowSize, screenSize).y;
    });
    return {x, y};
}

void InputRecorder::Add(TimedPointerEvent::Action action, Vector2 screen) {
    _lastTime = _engine.GetClock().time;
    if (_keep) {
        _events.push_back({*_lastTime, action, WindowPointOf(screen, _window, _screen)});
    }
}

void InputRecorder::AfterInput() {
    // The screen the frame's input was mapped onto, as TimedInputSource reads it.
    _screen = _engine.GetProject().designResolution;
    if (const Scene* scene = _engine.ActiveScene()) {
        if (const auto* cameras = scene->FindExtension<CameraSystem>()) {
            _screen = cameras->ScreenSize();
        }
    }
    const InputState& state = _engine.Extension<Input>().State();
    const Vector2 p = state.mousePosition;
    const bool down = state.down[0];
    const bool up = state.up[0];
    using Action = TimedPointerEvent::Action;
    if (down && up) {
        // Both edges in one frame: from the state it began in, both, then as far as the state it ends in.
        const Action first = _held ? Action::Release : Action::Press;
        const Action second = _held ? Action::Press : Action::Release;
        Add(first, p);
        Add(second, p);
        if (state.held[0] != _held) {
            Add(first, p);
        }
    } else if (down) {
        Add(Action::Press, p);
    } else if (up) {
        Add(Action::Release, p);
    } else if (p.x != _last.x || p.y != _last.y) {
        Add(Action::Move, p);
    }
    _held = state.held[0];
    _last = p;
}

} // namespace Platform
