#include "platform/core/StreamHub.h"

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include <algorithm>

namespace Platform {

Disposable StreamHub::Add(const Component* owner, std::function<bool(const Clock&)> tick) {
    if (owner != nullptr && owner->IsDestroyed()) {
        // Its subscriptions were disposed already; a new one would outlive it.
        return {};
    }
    auto alive = std::make_shared<bool>(true);
    _entries.push_back(std::make_unique<Entry>(Entry{_nextId++, owner, _clock.frameCount + 1, std::move(tick), alive}));
    std::weak_ptr<bool> weak = alive;
    return Disposable(
        [weak] {
            if (auto a = weak.lock()) {
                *a = false;
            }
        },
        [weak] {
            auto a = weak.lock();
            return a && *a;
        });
}

void StreamHub::Tick() {
    {
        struct Ticking {
            int& depth;
            ~Ticking() { --depth; }
        } ticking{++_ticking};
        const size_t count = _entries.size();
        for (size_t i = 0; i < count; ++i) {
            // A callback may add entries and move the list, not the entries; none goes while ticking.
            Entry& e = *_entries[i];
            if (!*e.alive || e.firstFrame > _clock.frameCount) {
                continue;
            }
            const std::function<bool(const Clock&)>& tick = e.tick;
            bool more = true;
            if (_onError) {
                try {
                    more = tick(_clock);
                } catch (...) {
                    _onError(std::current_exception());
                }
            } else {
                more = tick(_clock);
            }
            if (!more) {
                *e.alive = false;
            }
        }
    }
    Compact();
}

void StreamHub::DisposeAllOf(const Component* owner) {
    for (auto& e : _entries) {
        if (e->owner == owner) {
            *e->alive = false;
        }
    }
    Compact();
}

size_t StreamHub::Count() const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return *e->alive; }));
}

void StreamHub::Compact() {
    if (_ticking == 0) {
        std::erase_if(_entries, [](const auto& e) { return !*e->alive; });
    }
}

namespace Streams {

Observable<int64_t> EveryUpdate(Component& owner) {
    Component* ownerPtr = &owner;
    return Observable<int64_t>([ownerPtr](Observable<int64_t>::OnNext onNext, Observable<int64_t>::OnCompleted) {
        return ownerPtr->GetScene().Streams().Add(ownerPtr, [onNext](const Clock& clock) {
            onNext(clock.frameCount);
            return true;
        });
    });
}

namespace {
Observable<int64_t> MakeTimer(Component& owner, float seconds, bool unscaled) {
    Component* ownerPtr = &owner;
    return Observable<int64_t>([ownerPtr, seconds, unscaled](Observable<int64_t>::OnNext onNext,
                                                              Observable<int64_t>::OnCompleted onCompleted) {
        StreamHub& hub = ownerPtr->GetScene().Streams();
        const double due = (unscaled ? hub.GetClock().unscaledTime : hub.GetClock().time) + seconds;
        // A subscriber that disposes in its onNext hears no completion after it.
        auto disposed = std::make_shared<bool>(false);
        auto tick = [onNext, onCompleted, due, unscaled, disposed](const Clock& clock) {
            const double now = unscaled ? clock.unscaledTime : clock.time;
            if (now + WaitTolerance < due) {
                return true;
            }
            onNext(0);
            if (onCompleted && !*disposed) {
                onCompleted();
            }
            return false;
        };
        auto entry = std::make_shared<Disposable>(hub.Add(ownerPtr, std::move(tick)));
        if (!*entry) {
            return Disposable();
        }
        return Disposable(
            [entry, disposed] {
                *disposed = true;
                entry->Dispose();
            },
            [entry] { return !entry->IsDisposed(); });
    });
}
} // namespace

Observable<int64_t> Timer(Component& owner, float seconds) { return MakeTimer(owner, seconds, false); }
Observable<int64_t> TimerRealtime(Component& owner, float seconds) { return MakeTimer(owner, seconds, true); }

} // namespace Streams

} // namespace Platform
