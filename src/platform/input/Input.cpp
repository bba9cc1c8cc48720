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
    return InRange(button) && _state.held[button];
}
bool Input::GetMouseButtonUp(int button) const {
    return InRange(button) && _state.up[button];
}

} // namespace Platform
