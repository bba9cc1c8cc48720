#include "utilities/BallisticBezierPoint.h"

Platform::Vector3 BallisticBezierPoint::GetPoint(float time) const {
    const float t = Platform::Mathf::Clamp01(time);
    const float s = 1.0f - t;
    const Vector3 p0 = _start;
    const Vector3 p1 = CalculateThirdPoint();
    const Vector3 p2 = CalculateFourthPoint();
    const Vector3 p3 = _end;
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}
