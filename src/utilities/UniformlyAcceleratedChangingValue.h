#pragma once

#include "utilities/IChangingValue.h"

#include <string>

// Moves toward a target at a constant speed (despite the name) and lands exactly on it. Targets
// within `equalityError` of the current value or of the current target are ignored. It heads for 0
// from construction until a target is set.
class UniformlyAcceleratedChangingValue final : public IChangingValue {
public:
    UniformlyAcceleratedChangingValue(float speed, float equalityError, float initialValue)
        : _currentValue(initialValue), _speed(speed), _equalityError(equalityError) {}

    float Value() const override { return _currentValue; }
    void SetTarget(float value) override;
    void Update(float deltaTime) override;
    std::string ToString() const;

private:
    void IncreaseValueIfRequiredOrStop(float delta);
    void DecreaseValueIfRequiredOrStop(float delta);

    float _currentValue;
    float _speed;
    const float _equalityError;
    float _targetValue = 0;
    bool _isTargetGreater = false;
    bool _stopped = false;
};
