#include "utilities/UniformlyAcceleratedChangingValue.h"

#include "utilities/ApproximatelyEquals.h"

#include "platform/core/Text.h"

void UniformlyAcceleratedChangingValue::SetTarget(float value) {
    if (ApproximatelyEquals(_currentValue, value, _equalityError)) {
        return;
    }
    if (ApproximatelyEquals(_targetValue, value, _equalityError)) {
        return;
    }
    _targetValue = value;
    _stopped = false;
    _isTargetGreater = _currentValue < value;
}

void UniformlyAcceleratedChangingValue::Update(float deltaTime) {
    if (_stopped) {
        return;
    }
    const float delta = _speed * deltaTime;
    if (_isTargetGreater) {
        IncreaseValueIfRequiredOrStop(delta);
    } else {
        DecreaseValueIfRequiredOrStop(delta);
    }
}

void UniformlyAcceleratedChangingValue::IncreaseValueIfRequiredOrStop(float delta) {
    const float next = _currentValue + delta;
    if (next >= _targetValue) {
        _currentValue = _targetValue;
        _stopped = true;
    } else {
        _currentValue = next;
    }
}

void UniformlyAcceleratedChangingValue::DecreaseValueIfRequiredOrStop(float delta) {
    const float next = _currentValue - delta;
    if (next <= _targetValue) {
        _currentValue = _targetValue;
        _stopped = true;
    } else {
        _currentValue = next;
    }
}

std::string UniformlyAcceleratedChangingValue::ToString() const {
    return "Current: " + Platform::FormatFloat(_currentValue) + ", Target: " + Platform::FormatFloat(_targetValue) +
           ", Stopped: " + (_stopped ? "True" : "False") + ", IsTargetGreater: " + (_isTargetGreater ? "True" : "False");
}
