#include "platform/core/Random.h"

#include <algorithm>

namespace Platform {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
} // namespace

void Random::SetSeed(uint64_t seed) {
    _state[0] = SplitMix(seed);
    _state[1] = SplitMix(seed);
}

// xorshift128+
uint32_t Random::NextUInt() {
    uint64_t s1 = _state[0];
    const uint64_t s0 = _state[1];
    _state[0] = s0;
    s1 ^= s1 << 23;
    _state[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return static_cast<uint32_t>((_state[1] + s0) >> 32);
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw uniform for spans that do not divide 2^32.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t draw = 0;
    do {
        draw = NextUInt();
    } while (draw >= limit);
    return static_cast<int32_t>(minInclusive + static_cast<int64_t>(draw % span));
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) {
    const float t = Value();
    // min + (max - min) can round past max: the top draw is max itself, and no draw leaves the range.
    if (t >= 1.0f) {
        return max;
    }
    return std::clamp(min + (max - min) * t, std::min(min, max), std::max(min, max));
}

} // namespace Platform
