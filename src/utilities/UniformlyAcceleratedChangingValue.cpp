#include "utilities/UniformlyAcceleratedChangingValue.h"

#include "utilities/ApproximatelyEquals.h"

#include <sstream>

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
    // Shortest text that reads back as the same float, like the runtime's own default form.
    auto number = [](float f) {
        std::string text;
        for (int digits = 1; digits <= 9; ++digits) {
            std::ostringstream trial;
            trial.precision(digits);
            trial << f;
            text = trial.str();
            if (std::stof(text) == f) {
                break;
            }
        }
        return text;
    };
    return "Current: " + number(_currentValue) + ", Target: " + number(_targetValue) +
           ", Stopped: " + (_stopped ? "True" : "False") + ", IsTargetGreater: " + (_isTargetGreater ? "True" : "False");
}
