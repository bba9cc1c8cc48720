#pragma once

namespace Platform {

// Paces a real-time frame loop at a target rate by the measured clock, whatever the renderer's
// vsync does (off, ignored by the driver, or at the display's own rate): each frame is due one
// period after the one before, so a sleep that overshoots is taken off the next wait and the
// average rate holds. A frame that starts more than a period late (a slow frame, a pause) starts
// a new cadence from now instead of rushing frames out to catch up. Times are in seconds, from
// any steady clock; nothing here reads a clock itself.
class FramePacer {
public:
    // How long to wait from `now` before the next frame is due (0: it is due).
    double WaitBefore(double now) const;
    // A frame starts at `now`; the next is due a period of `fps` (60 when not above 0) later.
    void Started(double now, int fps);

private:
    static double Period(int fps);

    double _due = 0;
    bool _started = false;
};

} // namespace Platform
