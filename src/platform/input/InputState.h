#pragma once

#include "platform/core/Math.h"

#include <array>
#include <vector>

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// One finger on the screen. Positions are screen pixels with y up from the bottom.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
};

// One raw change reported by a source, applied in the order it happened.
struct InputEvent {
    enum class Kind { ButtonDown, ButtonUp, Move, TouchBegin, TouchMove, TouchEnd };
    Kind kind = Kind::Move;
    int id = 0; // the button for button events, the finger for touch events
    Vector2 position;
};

// What one frame saw of the pointer and the touches.
struct InputState {
    static constexpr int ButtonCount = 3; // 0 primary, 1 secondary, 2 middle

    Vector2 mousePosition;
    std::array<bool, ButtonCount> held{}; // held once the frame's events are in
    std::array<bool, ButtonCount> down{}; // went down during this frame
    std::array<bool, ButtonCount> up{};   // came up during this frame
    std::vector<Touch> touches;
    int primaryFinger = -1; // the finger that drives the primary button, -1 for none

    // Forgets this frame's edges and ended touches; what is still held stays.
    void BeginFrame();
    void Apply(const InputEvent& event);
};

// Window points (y down) to screen pixels (y up), for a drawable that may be larger on HiDPI.
Vector2 WindowPointToScreen(Vector2 point, Vector2 windowSize, Vector2 drawableSize);
// A finger's 0..1 coordinates (y down) to screen pixels (y up).
Vector2 NormalizedToScreen(Vector2 normalized, Vector2 drawableSize);

} // namespace Platform
