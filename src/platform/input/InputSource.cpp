#include "platform/input/InputSource.h"

namespace Platform {

void QueuedInputSource::Fill(InputState& state) {
    for (const InputEvent& e : _pending) {
        state.Apply(e);
    }
    _pending.clear();
}

void ScriptedInputSource::Press(Vector2 screenPoint, int button) {
    _pointer = screenPoint;
    Push({InputEvent::Kind::ButtonDown, button, screenPoint});
}

void ScriptedInputSource::Release(int button) {
    Push({InputEvent::Kind::ButtonUp, button, _pointer});
}

void ScriptedInputSource::MoveTo(Vector2 screenPoint) {
    _pointer = screenPoint;
    Push({InputEvent::Kind::Move, 0, screenPoint});
}

void ScriptedInputSource::TouchBegin(int fingerId, Vector2 screenPoint) {
    Push({InputEvent::Kind::TouchBegin, fingerId, screenPoint});
}

void ScriptedInputSource::TouchMove(int fingerId, Vector2 screenPoint) {
    Push({InputEvent::Kind::TouchMove, fingerId, screenPoint});
}

void ScriptedInputSource::KeyDown(Key key) {
    Push({InputEvent::Kind::KeyDown, static_cast<int>(key), {}});
}

void ScriptedInputSource::KeyUp(Key key) {
    Push({InputEvent::Kind::KeyUp, static_cast<int>(key), {}});
}

void ScriptedInputSource::TouchEnd(int fingerId, Vector2 screenPoint) {
    Push({InputEvent::Kind::TouchEnd, fingerId, screenPoint});
}

} // namespace Platform
