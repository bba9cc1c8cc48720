#pragma once

#include <cstdint>

namespace Platform {

// The engine's clocks, frozen once per frame. Game code reads them; only the frame loop writes them.
struct Clock {
    double time = 0;          // game clock: scaled seconds since the scene run began
    double unscaledTime = 0;  // real seconds, ignores the time scale
    float deltaTime = 0;      // scaled seconds of this frame
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f; // the physics step, from project.json
    double fixedTime = 0;     // game time of the last physics step
    float stepFraction = 0;   // how far the frame clock is into the next step, 0 to 1 (what is drawn)
    float timeScale = 1;      // 0 holds every wait and fade still
    float maximumDeltaTime = 1.0f / 3.0f; // a long stall never becomes one huge step
    int64_t frameCount = 0;
    int targetFrameRate = 60;

    float Time() const { return static_cast<float>(time); }
    float UnscaledTime() const { return static_cast<float>(unscaledTime); }
};

// How early a timed wait may end: float seconds summed frame by frame miss the exact value by a few
// ulps (three 0.1 s frames fall short of 0.3 s), far less than this, which is far less than a frame.
inline constexpr double WaitTolerance = 1e-5;

} // namespace Platform
