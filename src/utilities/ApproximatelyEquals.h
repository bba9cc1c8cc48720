#pragma once

#include <cmath>

// Whether two values lie within `error` of each other, bound included.
class ApproximatelyEquals {
public:
    constexpr ApproximatelyEquals(float leftValue, float rightValue, float error)
        : _leftValue(leftValue), _rightValue(rightValue), _error(error) {}

    bool Value() const { return std::abs(_leftValue - _rightValue) <= _error; }
    operator bool() const { return Value(); } // NOLINT: reads as a condition, by design

private:
    const float _leftValue;
    const float _rightValue;
    const float _error;
};
