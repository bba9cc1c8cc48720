#include "platform/core/FramePacer.h"

namespace Platform {

double FramePacer::Period(int fps) { return 1.0 / (fps > 0 ? fps : 60); }

double FramePacer::WaitBefore(double now) const {
    if (!_started || now >= _due) {
        return 0;
    }
    return _due - now;
}

void FramePacer::Started(double now, int fps) {
    const double period = Period(fps);
    // On time, or late by less than a period: keep the cadence. Later than that: begin a new one.
    if (_started && now < _due + period && now >= _due - period) {
        _due += period;
    } else {
        _due = now + period;
    }
    _started = true;
}

} // namespace Platform
