#pragma once

// Moves toward a target at a constant speed and stops where it stands when the next step would
// reach or cross the target: it ends at most one step short and never lands on it.
class SlowlyChangingValue {
public:
    SlowlyChangingValue(float value, float speed) : _speed(speed), _value(value) {}

    float Value() const { return _value; }
    void SetTarget(float newValue);
    void Update(float deltaTime);

private:
    void StopIfValueOverLimit(float delta);
    void StopIfValueLessThanLimit(float delta);

    float _speed;
    float _targetValue = 0;
    bool _stopped = true;
    bool _isTargetGreater = false;
    float _value;
};
