#include "platform/input/TimedInputSource.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/Project.h"

#include <utility>

namespace Platform {

TimedInputSource::TimedInputSource(const Engine& engine, Vector2 windowSize, std::vector<TimedPointerEvent> events)
    : _engine(engine), _window(windowSize), _events(std::move(events)) {}

void TimedInputSource::Fill(InputState& state) {
    // The cameras' screen, as a renderer last set it; the design resolution until one did.
    Vector2 screen = _engine.GetProject().designResolution;
    if (const Scene* scene = _engine.ActiveScene()) {
        if (const auto* cameras = scene->FindExtension<CameraSystem>()) {
            screen = cameras->ScreenSize();
        }
    }
    // Frame times are float deltas summed: a frame meant to land on an action's time may fall a few
    // ulps short of it, which must not cost the action a whole frame.
    const double now = _engine.GetClock().time + WaitTolerance;
    for (; _next < _events.size() && _events[_next].time <= now; ++_next) {
        const TimedPointerEvent& e = _events[_next];
        const Vector2 at = WindowPointToScreen(e.point, _window, screen);
        switch (e.action) {
        case TimedPointerEvent::Action::Press:
            state.Apply({InputEvent::Kind::ButtonDown, 0, at});
            break;
        case TimedPointerEvent::Action::Move:
            state.Apply({InputEvent::Kind::Move, 0, at});
            break;
        case TimedPointerEvent::Action::Release:
            state.Apply({InputEvent::Kind::ButtonUp, 0, at});
            break;
        }
    }
}

void CombinedInputSource::Fill(InputState& state) {
    for (const auto& source : _sources) {
        source->Fill(state);
    }
}

} // namespace Platform
