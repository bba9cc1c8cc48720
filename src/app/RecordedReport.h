#pragma once

#include "app/RunObserver.h"

namespace Platform {
class Engine;
}

namespace Quillmere::App {

// A run on the recording devices (headless, or a window without a sound device or anything that
// rumbles) plays no sound and gives no pulse: it writes them to the log instead, so whoever drives it
// (a script, a test) sees what the game did. The engine outlives this.
class RecordedReport final : public RunObserver {
public:
    explicit RecordedReport(Platform::Engine& engine) : _engine(engine) {}
    void AfterFrame() override;

private:
    Platform::Engine& _engine;
    int _pulses = 0;
};

} // namespace Quillmere::App
