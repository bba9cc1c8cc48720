#include "platform/input/InputState.h"

#include <algorithm>

namespace Platform {

namespace {
bool ValidButton(int b) {
    return b >= 0 && b < InputState::ButtonCount;
}
bool ValidKey(int k) {
    return k >= 0 && k < KeyCount;
}
} // namespace

bool IsTapKey(Key key) {
    return key == Key::Space || key == Key::Enter;
}

Vector2 KeyTapPoint(Vector2 screenSize) {
    return {screenSize.x * 0.5f, screenSize.y * 0.05f};
}

void InputState::BeginFrame() {
    down.fill(false);
    up.fill(false);
    keyDown.fill(false);
    keyUp.fill(false);
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
    }
}

void InputState::Apply(const InputEvent& event) {
    const auto findTouch = [&](int id) {
        return std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == id; });
    };
    switch (event.kind) {
    case InputEvent::Kind::ButtonDown:
        mousePosition = event.position;
        if (ValidButton(event.id) && !held[event.id]) {
            held[event.id] = true;
            down[event.id] = true;
        }
        break;
    case InputEvent::Kind::ButtonUp:
        mousePosition = event.position;
        if (ValidButton(event.id) && held[event.id]) {
            held[event.id] = false;
            up[event.id] = true;
        }
        break;
    case InputEvent::Kind::Move:
        mousePosition = event.position;
        break;
    case InputEvent::Kind::TouchBegin: {
        auto it = findTouch(event.id);
        if (it == touches.end()) {
            touches.push_back({event.id, event.position, TouchPhase::Began});
        } else {
            // A finger reused before its end was seen: it starts over.
            *it = {event.id, event.position, TouchPhase::Began};
        }
        if (primaryFinger < 0) {
            primaryFinger = event.id;
            Apply({InputEvent::Kind::ButtonDown, 0, event.position});
        }
        break;
    }
    case InputEvent::Kind::TouchMove: {
        auto it = findTouch(event.id);
        if (it == touches.end() || it->phase == TouchPhase::Ended) {
            break;
        }
        it->position = event.position;
        // A touch that began this frame stays Began so nobody misses its start.
        if (it->phase != TouchPhase::Began) {
            it->phase = TouchPhase::Moved;
        }
        if (event.id == primaryFinger) {
            mousePosition = event.position;
        }
        break;
    }
    case InputEvent::Kind::KeyDown: {
        if (!ValidKey(event.id) || keyHeld[event.id]) {
            break; // a key's repeats while held
        }
        keyHeld[event.id] = true;
        keyDown[event.id] = true;
        if (IsTapKey(static_cast<Key>(event.id)) && _tapKeysDown++ == 0 && !held[0]) {
            _keysHoldThePointer = true;
            Apply({InputEvent::Kind::ButtonDown, 0, KeyTapPoint(screenSize)});
        }
        break;
    }
    case InputEvent::Kind::KeyUp: {
        if (!ValidKey(event.id) || !keyHeld[event.id]) {
            break;
        }
        keyHeld[event.id] = false;
        keyUp[event.id] = true;
        if (IsTapKey(static_cast<Key>(event.id)) && --_tapKeysDown == 0 && _keysHoldThePointer) {
            _keysHoldThePointer = false;
            // Let go where the key pressed, unless the mouse or a finger let go of it meanwhile.
            if (held[0]) {
                Apply({InputEvent::Kind::ButtonUp, 0, KeyTapPoint(screenSize)});
            }
        }
        break;
    }
    case InputEvent::Kind::TouchEnd: {
        auto it = findTouch(event.id);
        if (it == touches.end()) {
            break;
        }
        it->position = event.position;
        it->phase = TouchPhase::Ended;
        if (event.id == primaryFinger) {
            primaryFinger = -1;
            Apply({InputEvent::Kind::ButtonUp, 0, event.position});
        }
        break;
    }
    }
}

Vector2 WindowPointToScreen(Vector2 point, Vector2 windowSize, Vector2 drawableSize) {
    const float sx = windowSize.x > 0 ? drawableSize.x / windowSize.x : 1.0f;
    const float sy = windowSize.y > 0 ? drawableSize.y / windowSize.y : 1.0f;
    return {point.x * sx, drawableSize.y - point.y * sy};
}

Vector2 NormalizedToScreen(Vector2 normalized, Vector2 drawableSize) {
    return {normalized.x * drawableSize.x, drawableSize.y - normalized.y * drawableSize.y};
}

} // namespace Platform
