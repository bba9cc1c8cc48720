#pragma once

#include <cstdint>

namespace Platform {

// One seeded generator per engine, so a test or a replay can fix every draw. The arithmetic is our
// own (not <random>'s distributions) so a seed gives the same draws on every standard library.
class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) { SetSeed(seed); }

    void SetSeed(uint64_t seed);
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);
    // Uniform in [min, max], both bounds reachable.
    float Range(float min, float max);
    // Uniform in [0, 1].
    float Value();

    uint32_t NextUInt();

private:
    uint64_t _state[2]{};
};

} // namespace Platform
