#include "platform/core/SequenceScheduler.h"

#include "platform/core/Clock.h"
#include "platform/core/Errors.h"

#include <algorithm>

namespace Platform {

void Sequence::NestedAwaiter::await_resume() {
    if (child) {
        auto error = child.promise().error;
        child.promise().parent.promise().child = {};
        child.destroy();
        child = {};
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

void Detail::WaitAwaiter::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    SequenceScheduler* scheduler = p.scheduler;
    if (scheduler == nullptr) {
        throw InvalidOperationError("A sequence can only wait once it was started on a component");
    }
    const Clock& clock = scheduler->GetClock();
    p.wait = kind;
    p.readyFrame = kind == WaitKind::EndOfFrame ? clock.frameCount : clock.frameCount + 1;
    if (kind == WaitKind::Seconds) {
        p.until = clock.time + seconds;
    } else if (kind == WaitKind::UnscaledSeconds) {
        p.until = clock.unscaledTime + seconds;
    }
}

SequenceScheduler::SequenceScheduler(const Clock& clock, std::function<void(std::exception_ptr)> onError)
    : _clock(clock), _onError(std::move(onError)) {}

SequenceScheduler::~SequenceScheduler() {
    for (auto& e : _entries) {
        if (e.root) {
            e.root.destroy();
        }
    }
}

SequenceHandle SequenceScheduler::Start(Component* owner, Sequence sequence) {
    if (!sequence.Valid()) {
        return {};
    }
    Entry entry{_nextId++, owner, sequence.Release()};
    entry.root.promise().scheduler = this;
    _entries.push_back(entry);
    const uint64_t id = entry.id;
    // The first step runs inside the call that starts the sequence.
    Step(_entries.back());
    Compact();
    return SequenceHandle{id};
}

namespace {
Sequence::Handle Leaf(Sequence::Handle h) {
    while (h.promise().child) {
        h = h.promise().child;
    }
    return h;
}
} // namespace

void SequenceScheduler::Step(Entry& entry) {
    // The vector may grow while the sequence runs (it can start others), so keep only the id.
    const uint64_t id = entry.id;
    Sequence::Handle root = entry.root;
    Sequence::Handle leaf = Leaf(root);
    leaf.promise().wait = WaitKind::None;
    ++_running;
    leaf.resume();
    --_running;
    auto it = std::find_if(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; });
    if (root.done()) {
        const auto error = root.promise().error;
        if (it != _entries.end()) {
            it->stopped = true;
        }
        if (error && _onError) {
            _onError(error);
        }
    }
}

void SequenceScheduler::Resume(bool endOfFrame) {
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (_entries[i].stopped) {
            continue;
        }
        const auto& p = Leaf(_entries[i].root).promise();
        bool ready = false;
        if (p.readyFrame <= _clock.frameCount) {
            switch (p.wait) {
            case WaitKind::EndOfFrame:
                ready = endOfFrame;
                break;
            case WaitKind::NextFrame:
                ready = !endOfFrame;
                break;
            case WaitKind::Seconds:
                ready = !endOfFrame && _clock.time + WaitTolerance >= p.until;
                break;
            case WaitKind::UnscaledSeconds:
                ready = !endOfFrame && _clock.unscaledTime + WaitTolerance >= p.until;
                break;
            case WaitKind::None:
                ready = false;
                break;
            }
        }
        if (ready) {
            Step(_entries[i]);
        }
    }
    Compact();
}

void SequenceScheduler::ResumeTimed() { Resume(false); }
void SequenceScheduler::ResumeEndOfFrame() { Resume(true); }

void SequenceScheduler::Stop(SequenceHandle handle) {
    for (auto& e : _entries) {
        if (e.id == handle.id) {
            e.stopped = true;
        }
    }
    Compact();
}

void SequenceScheduler::StopAllOf(const Component* owner) {
    for (auto& e : _entries) {
        if (e.owner == owner) {
            e.stopped = true;
        }
    }
    Compact();
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.id == handle.id && !e.stopped; });
}

size_t SequenceScheduler::Count() const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.stopped; }));
}

void SequenceScheduler::Compact() {
    // A running sequence's frame cannot be destroyed under its feet: wait until it has suspended.
    if (_running > 0) {
        return;
    }
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->stopped) {
            it->root.destroy();
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Platform

