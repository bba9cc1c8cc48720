#pragma once

#include "platform/core/Math.h"
#include "platform/input/InputSource.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Platform {

class Engine;

// One pointer action at a time of the game clock, at a point of a window (pixels, y down from the
// top-left), as a player's mouse or finger would make it. A touch is the same pointer.
struct TimedPointerEvent {
    enum class Action { Press, Move, Release };
    double time = 0;
    Action action = Action::Move;
    Vector2 point;

    bool operator==(const TimedPointerEvent&) const = default;
};

// Plays pointer actions on the game clock. At each Input stage it hands over, in their order, every
// action whose time the frame's game time has reached, so several can land in one frame (a press and
// its release in one frame still give both edges, as with the window's events). Points are read in a
// window of `windowSize` and mapped onto the screen the active scene's cameras draw to, the way the
// window maps its mouse onto its drawable. The actions are taken as given: the reader of the file
// checks that they make sense.
class TimedInputSource final : public InputSource {
public:
    TimedInputSource(const Engine& engine, Vector2 windowSize, std::vector<TimedPointerEvent> events);

    void Fill(InputState& state) override;
    size_t Remaining() const { return _events.size() - _next; }

private:
    const Engine& _engine;
    Vector2 _window;
    std::vector<TimedPointerEvent> _events;
    size_t _next = 0;
};

// Fills from each of its sources in turn, every frame: a script playing alongside the window's mouse.
class CombinedInputSource final : public InputSource {
public:
    template <class T> T& Add(std::unique_ptr<T> source) {
        T& added = *source;
        _sources.push_back(std::move(source));
        return added;
    }
    void Fill(InputState& state) override;

private:
    std::vector<std::unique_ptr<InputSource>> _sources;
};

} // namespace Platform
