#pragma once

#include "platform/core/Math.h"

#include <optional>

// A throw-shaped arc: a cubic Bezier curve from start to end whose inner control points stand
// `heightForOtherPoints` above the start and the end. The optional third and fourth points are only
// held; the arc always computes its inner points from start, end and height.
class BallisticBezierPoint {
public:
    using Vector3 = Platform::Vector3;

    BallisticBezierPoint(Vector3 start, Vector3 end, float heightForOtherPoints)
        : _start(start), _end(end), _heightForOtherPoints(heightForOtherPoints) {}
    BallisticBezierPoint(Vector3 start, Vector3 end, std::optional<Vector3> thirdPoint, float heightForOtherPoints)
        : _start(start), _end(end), _thirdPoint(thirdPoint), _heightForOtherPoints(heightForOtherPoints) {}

    // `time` is clamped to 0..1.
    Vector3 GetPoint(float time) const;
    void SetEndPoint(Vector3 end) { _end = end; }

    const std::optional<Vector3>& ThirdPoint() const { return _thirdPoint; }
    const std::optional<Vector3>& FourthPoint() const { return _fourthPoint; }

private:
    Vector3 CalculateThirdPoint() const { return _start + Vector3{0, 1, 0} * _heightForOtherPoints; }
    Vector3 CalculateFourthPoint() const { return _end + Vector3{0, 1, 0} * _heightForOtherPoints; }

    const Vector3 _start;
    Vector3 _end;
    std::optional<Vector3> _thirdPoint;
    std::optional<Vector3> _fourthPoint;
    float _heightForOtherPoints;
};
