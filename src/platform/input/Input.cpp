#include "platform/input/Input.h"

namespace Platform {

namespace {
bool InRange(int button) {
    return button >= 0 && button < InputState::ButtonCount;
}
} // namespace

Input::Input(Engine& /*engine*/) {}

Input::~Input() = default;

void Input::Read() {
    _state.BeginFrame();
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

} // namespace Platform
