#include "utilities/Noise.h"

#include "platform/core/Clock.h"
#include "utilities/PerlinNoise.h"

float Noise::GetNoise(float x, float y) const { return PerlinNoise(x, y); }

Platform::Vector3 Noise::GetNoisedPoint() const { return GetNoisedPointAt(_clock->Time()); }

Platform::Vector3 Noise::GetNoisedPointAt(float time) const {
    const float walked = time * _frequency;
    return {GetNoise(walked, 0) * _noiseDirections.x, GetNoise(walked, 1) * _noiseDirections.y,
            GetNoise(walked, 2) * _noiseDirections.z};
}
