#include "utilities/SlowlyChangingValue.h"

void SlowlyChangingValue::SetTarget(float newValue) {
    _targetValue = newValue;
    _stopped = false;
    _isTargetGreater = _value < newValue;
}

void SlowlyChangingValue::Update(float deltaTime) {
    if (_stopped) {
        return;
    }
    const float delta = _speed * deltaTime;
    StopIfValueOverLimit(delta);
    StopIfValueLessThanLimit(delta);
    if (_stopped) {
        return;
    }
    _value += _isTargetGreater ? delta : -delta;
}

void SlowlyChangingValue::StopIfValueOverLimit(float delta) {
    if (_value + delta >= _targetValue && _isTargetGreater) {
        _stopped = true;
    }
}

void SlowlyChangingValue::StopIfValueLessThanLimit(float delta) {
    if (_value - delta <= _targetValue && !_isTargetGreater) {
        _stopped = true;
    }
}
