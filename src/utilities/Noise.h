#pragma once

#include "platform/core/Math.h"

namespace Platform {
struct Clock;
}

// A time-driven 3D jitter: each axis walks its own row of Perlin noise at `frequency` noise units per
// second of game time, scaled by that axis' amplitude. Offsets lie between 0 and the amplitude (the
// jitter is not centred on the point).
class Noise {
public:
    using Vector3 = Platform::Vector3;

    // Reads `clock` (a scene's game clock: a component's Time()), which must outlive the noise.
    Noise(const Platform::Clock& clock, float frequency, Vector3 noiseDirections)
        : _clock(&clock), _frequency(frequency), _noiseDirections(noiseDirections) {}

    // Two-dimensional Perlin noise at (x, y), 0..1; the frequency is not applied here.
    float GetNoise(float x, float y) const;
    void SetFrequency(float frequency) { _frequency = frequency; }
    void SetNoiseDirection(Vector3 direction) { _noiseDirections = direction; }

    // The offset at the clock's game time now.
    Vector3 GetNoisedPoint() const;
    // The offset at game time `time`.
    Vector3 GetNoisedPointAt(float time) const;
    Vector3 GetAppliedNoiseToPoint(Vector3 point) const { return point + GetNoisedPoint(); }

private:
    const Platform::Clock* _clock;
    float _frequency;
    Vector3 _noiseDirections;
};

namespace Vector2Extensions {
// (x, y) on the horizontal plane of 3D space: (x, 0, y).
constexpr Platform::Vector3 AsVector3OnXZ(Platform::Vector2 positionOnPlane) {
    return {positionOnPlane.x, 0.0f, positionOnPlane.y};
}
} // namespace Vector2Extensions
