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
            auto state = std::make_shared<State>();
            state->upstream = source(
                [state, onNext, onCompleted](const T& v) {
                    if (state->done) {
                        return;
                    }
                    state->done = true;
                    state->upstream.Dispose();
                    onNext(v);
                    if (onCompleted) {
                        onCompleted();
                    }
                },
                // A finite source completes after its last value too; First has completed already.
                [state, onCompleted] {
                    if (!state->done) {
                        state->done = true;
                        if (onCompleted) {
                            onCompleted();
                        }
                    }
                });
            if (state->done) {
                state->upstream.Dispose();
            }
            return state->upstream;
        });
    }

private:
    SubscribeFunction _subscribe;
};

} // namespace Platform
