#pragma once

// Where a value lies between two bounds. The value is shifted by the minimum first and the shifted
// value is clamped to the unshifted bounds, so ranges not starting at 0 read past their end
// (10..20: 15 gives 1, 40 gives 2); kept that way because callers tuned against it.
class PercentBetweenValues {
public:
    constexpr PercentBetweenValues(float min, float max) : _min(min), _max(max) {}

    float GetResult(float value) const;

private:
    const float _min;
    const float _max;
};
