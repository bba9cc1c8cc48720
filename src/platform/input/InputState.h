#pragma once

#include "platform/core/Math.h"

#include <array>
#include <vector>

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// The desktop's keys the engine reads. Space and Enter are a tap of the pointer besides (InputState).
enum class Key { Space, Enter, Escape, M };
constexpr int KeyCount = 4;

// One finger on the screen. Positions are screen pixels with y up from the bottom.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
};

// One raw change reported by a source, applied in the order it happened.
struct InputEvent {
    enum class Kind { ButtonDown, ButtonUp, Move, TouchBegin, TouchMove, TouchEnd, KeyDown, KeyUp };
    Kind kind = Kind::Move;
    int id = 0; // the button for button events, the finger for touch events, the Key for key events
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
    std::array<bool, KeyCount> keyHeld{};
    std::array<bool, KeyCount> keyDown{}; // went down during this frame (a key's repeats do not count)
    std::array<bool, KeyCount> keyUp{};
    // The screen the pointer lands on (pixels), for where a key's tap lands; set before each frame.
    Vector2 screenSize;

    // Forgets this frame's edges and ended touches; what is still held stays.
    void BeginFrame();
    // Key events are kept as keys; Space and Enter also press the primary button at KeyTapPoint while
    // one of them is down (unless the pointer was held already), and release it when the last comes up,
    // so a key's tap is the pointer's tap to everything that reads the pointer.
    void Apply(const InputEvent& event);

private:
    int _tapKeysDown = 0;
    bool _keysHoldThePointer = false;
};

// Whether the key taps the pointer.
bool IsTapKey(Key key);
// Where a tap key presses the pointer: the middle of the screen's bottom edge, a twentieth of the
// height up, in the lower part where taps steer and clear of the buttons and the bottles.
Vector2 KeyTapPoint(Vector2 screenSize);

// Window points (y down) to screen pixels (y up), for a drawable that may be larger on HiDPI.
Vector2 WindowPointToScreen(Vector2 point, Vector2 windowSize, Vector2 drawableSize);
// A finger's 0..1 coordinates (y down) to screen pixels (y up).
Vector2 NormalizedToScreen(Vector2 normalized, Vector2 drawableSize);

} // namespace Platform
