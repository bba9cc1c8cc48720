#include "platform/input/InputState.h"

#include <algorithm>

namespace Platform {

namespace {
bool ValidButton(int b) {
    return b >= 0 && b < InputState::ButtonCount;
}
} // namespace

void InputState::BeginFrame() {
    down.fill(false);
    up.fill(false);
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
