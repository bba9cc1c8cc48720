#include "platform/input/Input.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/Project.h"

namespace Platform {

namespace {
bool InRange(int button) {
    return button >= 0 && button < InputState::ButtonCount;
}
} // namespace

Input::Input(Engine& engine) : _engine(engine) {}

Input::~Input() = default;

void Input::Read() {
    _state.BeginFrame();
    // The cameras' screen, as the runner or a renderer last set it; the design resolution until then.
    _state.screenSize = _engine.GetProject().designResolution;
    if (const Scene* scene = _engine.ActiveScene()) {
        if (const auto* cameras = scene->FindExtension<CameraSystem>()) {
            _state.screenSize = cameras->ScreenSize();
        }
    }
    if (_source) {
        _source->Fill(_state);
    }
}

bool Input::GetMouseButtonDown(int button) const {
    return InRange(button) && _state.down[button];
}
bool Input::GetMouseButton(int button) const {
    // A tap quicker than a frame is down and up again by the time the frame reads it; it was held
    // during the frame all the same.
    return InRange(button) && (_state.held[button] || _state.down[button]);
}
bool Input::GetMouseButtonUp(int button) const {
    return InRange(button) && _state.up[button];
}

bool Input::GetKeyDown(Key key) const {
    return _state.keyDown[static_cast<int>(key)];
}
bool Input::GetKey(Key key) const {
    return _state.keyHeld[static_cast<int>(key)];
}
bool Input::GetKeyUp(Key key) const {
    return _state.keyUp[static_cast<int>(key)];
}

} // namespace Platform
