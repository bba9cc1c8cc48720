#pragma once

#include "platform/input/InputState.h"

#include <vector>

namespace Platform {

// Where the pointer and the touches come from (the window, a test script). Called once per frame at
// the Input stage to bring the frame's state up to date.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Fill(InputState& state) = 0;
};

// Keeps what happened between frames and hands it all over at the next frame, in order, so a press
// and release between two frames still gives both edges.
class QueuedInputSource : public InputSource {
public:
    void Push(const InputEvent& event) { _pending.push_back(event); }
    void Fill(InputState& state) override;
    size_t PendingCount() const { return _pending.size(); }

private:
    std::vector<InputEvent> _pending;
};

// For tests: scripted pointer, finger and key actions, applied at the next frame's Input stage.
class ScriptedInputSource final : public QueuedInputSource {
public:
    void Press(Vector2 screenPoint, int button = 0);
    // Releases at the pointer's last position.
    void Release(int button = 0);
    void MoveTo(Vector2 screenPoint);
    void TouchBegin(int fingerId, Vector2 screenPoint);
    void TouchMove(int fingerId, Vector2 screenPoint);
    void TouchEnd(int fingerId, Vector2 screenPoint);
    void KeyDown(Key key);
    void KeyUp(Key key);

private:
    Vector2 _pointer;
};

} // namespace Platform
