#pragma once

#include "platform/core/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace Platform {

class SequenceScheduler;

// What a suspended sequence waits for.
enum class WaitKind { None, Seconds, UnscaledSeconds, NextFrame, EndOfFrame };

// A timed sequence: a coroutine that awaits waits on the scene's clock.
//
//   Sequence Blink(float time) {
//       co_await WaitForSeconds(time);   // game seconds; a time scale of 0 holds it
//       co_await NextFrame();
//       co_await EndOfFrame();
//       co_await OtherSequence();        // runs the other one inline and goes on when it ends
//   }
//
// Start one with Component::StartSequence: its first step runs inside that call.
class [[nodiscard]] Sequence {
public:
    struct promise_type {
        SequenceScheduler* scheduler = nullptr;
        WaitKind wait = WaitKind::None;
        double until = 0;          // clock value for Seconds waits
        int64_t readyFrame = 0;    // first frame in which a wait may end
        std::coroutine_handle<promise_type> child;  // nested sequence being awaited
        std::coroutine_handle<promise_type> parent; // sequence awaiting this one
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto waiting = h.promise().parent;
                if (waiting) {
                    return waiting;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : _handle(h) {}
    Sequence(Sequence&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Destroy(); }

    Handle Release() { return std::exchange(_handle, {}); }
    bool Valid() const { return static_cast<bool>(_handle); }

    // Awaiting a sequence from another one runs it inline.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().parent = parent;
            child.promise().scheduler = parent.promise().scheduler;
            parent.promise().child = child;
            return child;
        }
        void await_resume();
        ~NestedAwaiter() {
            if (child) {
                child.destroy();
            }
        }
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{Release()}; }

private:
    void Destroy() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

// Identifies a started sequence for StopSequence; 0 means none.
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

namespace Detail {
struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
} // namespace Detail

// Waits `seconds` of the game clock (at least until the next frame).
inline Detail::WaitAwaiter WaitForSeconds(float seconds) { return {WaitKind::Seconds, seconds}; }
// Waits `seconds` of the unscaled clock, which runs on while the time scale is 0.
inline Detail::WaitAwaiter WaitForSecondsRealtime(float seconds) { return {WaitKind::UnscaledSeconds, seconds}; }
inline Detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes after this frame has been drawn.
inline Detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }

} // namespace Platform
