#pragma once

#include "platform/streams/Disposable.h"
#include "platform/streams/Observable.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {

class Component;
struct Clock;

// The sources behind the per-frame stream and the timers of one scene. Ticked once per frame. The
// scene owns it like its sequences; the streams layer below only knows handles and operators.
class StreamHub {
public:
    // `onError` receives an exception that escaped a handler; without one it propagates.
    explicit StreamHub(const Clock& clock, std::function<void(std::exception_ptr)> onError = {})
        : _clock(clock), _onError(std::move(onError)) {}
    StreamHub(const StreamHub&) = delete;
    StreamHub& operator=(const StreamHub&) = delete;

    // `tick` is called in every stream stage after this frame; returning false ends the entry, and so
    // does dropping the handle. An owner that is destroyed already gets an empty handle and no entry.
    Disposable Add(const Component* owner, std::function<bool(const Clock&)> tick);
    void Tick();
    void DisposeAllOf(const Component* owner);
    size_t Count() const;
    // True while handlers run (the scene frees no object under them).
    bool IsTicking() const { return _ticking > 0; }

    const Clock& GetClock() const { return _clock; }

private:
    struct Entry {
        uint64_t id;
        const Component* owner;
        int64_t firstFrame;
        std::function<bool(const Clock&)> tick;
        std::shared_ptr<bool> alive;
    };
    void Compact();

    const Clock& _clock;
    std::function<void(std::exception_ptr)> _onError;
    // Each entry in a place of its own, so that a tick runs from it while callbacks add entries.
    std::vector<std::unique_ptr<Entry>> _entries;
    uint64_t _nextId = 1;
    int _ticking = 0;
};

namespace Streams {
// One value per frame (the frame count), in the frame loop's stream stage, from the frame after the
// subscription on. The subscription ends when disposed or when `owner` is destroyed.
Observable<int64_t> EveryUpdate(Component& owner);
// One value (0) once `seconds` of the game clock have passed, then completes. Same ownership.
Observable<int64_t> Timer(Component& owner, float seconds);
// As Timer, on the unscaled clock.
Observable<int64_t> TimerRealtime(Component& owner, float seconds);
} // namespace Streams

} // namespace Platform
