#pragma once

#include <functional>
#include <memory>

namespace Platform {

// A handle to a stream subscription. Copies share the subscription; dropping or overwriting a handle
// does not end it, only Dispose does (or the death of the component that owns the stream).
class Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::function<void()> dispose)
        : _state(std::make_shared<State>(State{std::move(dispose), false})) {}

    void Dispose() const {
        if (_state && !_state->disposed) {
            _state->disposed = true;
            auto fn = std::move(_state->dispose);
            if (fn) {
                fn();
            }
        }
    }
    bool IsDisposed() const { return !_state || _state->disposed; }
    // True when the handle refers to a subscription (disposed or not).
    explicit operator bool() const { return static_cast<bool>(_state); }

private:
    struct State {
        std::function<void()> dispose;
        bool disposed;
    };
    std::shared_ptr<State> _state;
};

} // namespace Platform
