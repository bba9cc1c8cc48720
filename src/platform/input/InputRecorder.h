#pragma once

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/input/TimedInputSource.h"

#include <optional>
#include <vector>

namespace Platform {

class Engine;

// Writes down what the primary pointer did, frame by frame, as timed pointer actions that a
// TimedInputSource plays back to the same frames: each frame's press, release and move, at the game
// time of the frame that saw it, at a point of a window of `windowSize` (pixels, y down). It reads the
// engine's input after the Input stage has read its source, so it records whatever the source is: a
// window's mouse and fingers, a script, a bot. The game sees one position a frame and the edges of
// the frame, so that is what is kept: a press and a release in one frame come out as both, at the
// frame's last position; moves within a frame come out as the last one.
//
// A point is written so that it maps back onto the very screen point the frame saw whenever a float
// of the window does (always for whole pixels, as a mouse or the bot gives them). The engine must
// outlive the recorder; recording starts with the next frame.
class InputRecorder {
public:
    // Without `keepEvents` only the time of the last action is kept (a long run that only needs that
    // stays the same size).
    InputRecorder(Engine& engine, Vector2 windowSize, bool keepEvents = true);
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    const std::vector<TimedPointerEvent>& Events() const { return _events; }
    // The game time of the last action seen, none before the first.
    std::optional<double> LastTime() const { return _lastTime; }

    // The window point that a TimedInputSource maps onto `screen` for a screen of `screenSize`.
    static Vector2 WindowPointOf(Vector2 screen, Vector2 windowSize, Vector2 screenSize);

private:
    void AfterInput();
    void Add(TimedPointerEvent::Action action, Vector2 screen);

    Engine& _engine;
    Vector2 _window;
    Vector2 _screen;
    bool _held = false;
    Vector2 _last;
    bool _keep;
    std::optional<double> _lastTime;
    std::vector<TimedPointerEvent> _events;
    Subscription _hook;
};

} // namespace Platform
