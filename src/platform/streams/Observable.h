#pragma once

#include "platform/streams/Disposable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Platform {

// A cold stream: each Subscribe starts its own run of the source. Values are pushed synchronously on
// the main thread; `onCompleted` follows the last value of a finite stream.
template <class T>
class Observable {
public:
    using OnNext = std::function<void(const T&)>;
    using OnCompleted = std::function<void()>;
    using SubscribeFunction = std::function<Disposable(OnNext, OnCompleted)>;

    explicit Observable(SubscribeFunction subscribe) : _subscribe(std::move(subscribe)) {}

    Disposable Subscribe(OnNext onNext, OnCompleted onCompleted = {}) const {
        return _subscribe(std::move(onNext), std::move(onCompleted));
    }

    template <class Predicate>
    Observable Where(Predicate predicate) const {
        auto source = _subscribe;
        return Observable([source, predicate](OnNext onNext, OnCompleted onCompleted) {
            return source(
                [predicate, onNext](const T& v) {
                    if (predicate(v)) {
                        onNext(v);
                    }
                },
                onCompleted);
        });
    }

    // Passes the first value on, then completes and ends the source's subscription.
    Observable First() const {
        auto source = _subscribe;
        return Observable([source](OnNext onNext, OnCompleted onCompleted) {
            struct State {
                bool done = false;
                Disposable upstream;
            };
            // Owned by the handle handed out; the source's handlers only look at it, so dropping the
            // handle ends the source too.
            auto state = std::make_shared<State>();
            std::weak_ptr<State> weak = state;
            Disposable upstream = source(
                [weak, onNext, onCompleted](const T& v) {
                    auto s = weak.lock();
                    if (!s || s->done) {
                        return;
                    }
                    s->done = true;
                    s->upstream.Dispose();
                    onNext(v);
                    if (onCompleted) {
                        onCompleted();
                    }
                },
                // A finite source completes after its last value too; First has completed already.
                [weak, onCompleted] {
                    auto s = weak.lock();
                    if (s && !s->done) {
                        s->done = true;
                        if (onCompleted) {
                            onCompleted();
                        }
                    }
                });
            if (state->done) {
                // The source answered inside Subscribe: nothing is left to end later.
                return Disposable();
            }
            state->upstream = std::move(upstream);
            return Disposable([state] { state->upstream.Dispose(); },
                              [state] { return !state->done && !state->upstream.IsDisposed(); });
        });
    }

private:
    SubscribeFunction _subscribe;
};

} // namespace Platform
