#pragma once

#include <optional>

// What a run of the game binary does besides its frames (screenshots, a recording, the bot, the
// report of what the recording devices played) watches the frames through this. The runner calls
// them in the order they were added: BeforeFrame before each engine frame, AfterFrame after it, and
// AtEnd once, after the last frame, however the run ended.
namespace Quillmere::App {

// A script's last event, or the bot's last input, is followed by this much game time, so what it set
// off plays out.
inline constexpr double AfterTheLastInput = 3.0;

// When the frames stop: at a game time, never (a window closed by its player, a signal), or at once.
class RunEnd {
public:
    explicit RunEnd(std::optional<double> at) : _at(at) {}

    // The game time the run ends at, replacing the one before.
    void At(double time) { _at = time; }
    // No frame more: something the run needs failed.
    void Now() { _now = true; }
    bool Reached(double time) const { return _now || (_at && time + 1e-9 >= *_at); }

private:
    std::optional<double> _at;
    bool _now = false;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;
    // Before an engine frame of `delta` seconds.
    virtual void BeforeFrame(float /*delta*/) {}
    virtual void AfterFrame() {}
    // After the last frame. False when the run did not do what it was asked (the reason is said).
    virtual bool AtEnd() { return true; }
};

} // namespace Quillmere::App
