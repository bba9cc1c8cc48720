#pragma once

#include "utilities/UniformlyAcceleratedChangingValue.h"

// A UniformlyAcceleratedChangingValue whose targets strictly within `snappingRange` of `snappingTo`
// are pulled onto `snappingTo`.
class SnappedUniformlyAcceleratedChangingValue final : public IChangingValue {
public:
    SnappedUniformlyAcceleratedChangingValue(float speed, float snappingTo, float snappingRange, float equalityError,
                                             float initialValue)
        : _snappingTo(snappingTo), _snappingRange(snappingRange), _changingValue(speed, equalityError, initialValue) {}

    float Value() const override { return _changingValue.Value(); }
    void SetTarget(float value) override {
        if (_snappingTo - _snappingRange < value && value < _snappingTo + _snappingRange) {
            value = _snappingTo;
        }
        _changingValue.SetTarget(value);
    }
    void Update(float deltaTime) override { _changingValue.Update(deltaTime); }

private:
    const float _snappingTo;
    const float _snappingRange;
    UniformlyAcceleratedChangingValue _changingValue;
};
