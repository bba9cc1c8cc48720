#pragma once

#include "platform/core/Sequence.h"

#include <functional>
#include <vector>

namespace Platform {

class Component;
struct Clock;

// Runs a scene's timed sequences. Each belongs to a component and dies with it.
class SequenceScheduler {
public:
    // `onError` receives an exception that escaped a sequence; the sequence has ended by then.
    SequenceScheduler(const Clock& clock, std::function<void(std::exception_ptr)> onError);
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    SequenceHandle Start(Component* owner, Sequence sequence);
    void Stop(SequenceHandle handle);
    void StopAllOf(const Component* owner);
    bool IsRunning(SequenceHandle handle) const;
    size_t Count() const;
    // True while a sequence step runs (the scene frees no object under it).
    bool IsStepping() const { return _running > 0; }

    // Frame loop: resumes the sequences whose time, next-frame or end-of-frame wait is over.
    void ResumeTimed();
    void ResumeEndOfFrame();

    const Clock& GetClock() const { return _clock; }

private:
    struct Entry {
        uint64_t id;
        Component* owner;
        Sequence::Handle root;
        bool stopped = false;
    };
    void Step(Entry& entry);
    void Resume(bool endOfFrame);
    void Compact();

    const Clock& _clock;
    std::function<void(std::exception_ptr)> _onError;
    std::vector<Entry> _entries;
    uint64_t _nextId = 1;
    int _running = 0;
};

} // namespace Platform
