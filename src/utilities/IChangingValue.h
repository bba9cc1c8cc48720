#pragma once

// A number that moves toward a target, stepped by its owner with the time that has passed.
class IChangingValue {
public:
    virtual ~IChangingValue() = default;
    virtual float Value() const = 0;
    virtual void SetTarget(float value) = 0;
    virtual void Update(float deltaTime) = 0;
};
