#pragma once

#include <functional>
#include <utility>

namespace Platform {

// The one handle to a stream subscription (per-frame stream, timer, or what Where and First make of
// them). Move-only: the subscription ends when its handle is disposed, reset, overwritten or dropped,
// whichever comes first, and when the component that owns the stream is destroyed. So whoever holds
// the handle decides how long the handler may run: keep it in a member of the object the handler
// calls into, and that object cannot be called after it is gone.
class Disposable {
public:
    Disposable() = default;
    // `running` tells whether the source still runs (a timer that fired, a First that had its value
    // have ended on their own); without it the handle counts as live until disposed.
    explicit Disposable(std::function<void()> dispose, std::function<bool()> running = {})
        : _dispose(std::move(dispose)), _running(std::move(running)), _live(true) {}
    Disposable(Disposable&& other) noexcept
        : _dispose(std::move(other._dispose)), _running(std::move(other._running)),
          _live(std::exchange(other._live, false)) {}
    Disposable& operator=(Disposable&& other) noexcept {
        if (this != &other) {
            Dispose();
            _dispose = std::move(other._dispose);
            _running = std::move(other._running);
            _live = std::exchange(other._live, false);
        }
        return *this;
    }
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    ~Disposable() { Dispose(); }

    void Dispose() {
        if (_live) {
            _live = false;
            // Moved out first: the dispose step may drop the last owner of this handle's holder.
            auto fn = std::move(_dispose);
            _dispose = nullptr;
            _running = nullptr;
            if (fn) {
                fn();
            }
        }
    }
    // True once disposed, or once the subscription ended on its own.
    bool IsDisposed() const { return !_live || (_running && !_running()); }
    explicit operator bool() const { return !IsDisposed(); }

private:
    std::function<void()> _dispose;
    std::function<bool()> _running;
    bool _live = false;
};

} // namespace Platform
