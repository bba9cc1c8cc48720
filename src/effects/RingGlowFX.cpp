#include "effects/RingGlowFX.h"

#include "platform/core/Clock.h"
#include "platform/core/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/ComponentRegistry.h"

#include "player/Rotation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillmere::Core::Presentation::Line {

void RingGlowFX::Declare(Platform::ComponentDeclaration<RingGlowFX>& d) {
    d.Field("_nearDistance", &RingGlowFX::_nearDistance);
    d.Field("_farDistance", &RingGlowFX::_farDistance);
    d.Field("_glowColor", &RingGlowFX::_glowColor);
    d.Field("_glowWidth", &RingGlowFX::_glowWidth);
    d.Field("_easeTime", &RingGlowFX::_easeTime);
}

void RingGlowFX::Construct(Platform::LineRenderer* outline, Rotation* barbers) {
    _outline = outline;
    _barbers = barbers;
    _restStart = outline->StartColor();
    _restEnd = outline->EndColor();
    _restStartWidth = outline->StartWidth();
    _restEndWidth = outline->EndWidth();
    _distance = std::numeric_limits<float>::max();
}

float RingGlowFX::NearestDistance(const std::vector<Platform::Vector3>& ring, Platform::Vector3 point) {
    float best = std::numeric_limits<float>::max();
    if (ring.size() == 1) {
        return std::hypot(ring[0].x - point.x, ring[0].y - point.y);
    }
    for (size_t i = 1; i < ring.size(); ++i) {
        const float ax = ring[i - 1].x;
        const float ay = ring[i - 1].y;
        const float dx = ring[i].x - ax;
        const float dy = ring[i].y - ay;
        const float length2 = dx * dx + dy * dy;
        const float t = length2 > 0 ? std::clamp(((point.x - ax) * dx + (point.y - ay) * dy) / length2, 0.0f, 1.0f) : 0;
        best = std::min(best, std::hypot(ax + dx * t - point.x, ay + dy * t - point.y));
    }
    return best;
}

float RingGlowFX::ClosenessAt(float distance, float near, float far) {
    if (!(far > near)) {
        return distance <= near ? 1.0f : 0.0f;
    }
    const float t = std::clamp((far - distance) / (far - near), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

void RingGlowFX::Update() {
    if (!_outline || !_barbers) {
        return;
    }
    float target = 0;
    _distance = std::numeric_limits<float>::max();
    if (_barbers->IsOrbiting()) {
        // The pivot stands where the last tap found it clear; the one circling it is the danger.
        const Platform::Transform* pivot = _barbers->CurrentPivot();
        const Platform::Transform* walker =
            pivot == _barbers->LeftPivot() ? _barbers->RightPivot() : _barbers->LeftPivot();
        if (walker != nullptr) {
            _distance = NearestDistance(_outline->WorldPositions(), walker->Position());
            target = ClosenessAt(_distance, _nearDistance, _farDistance);
        }
    }
    const float dt = Time().deltaTime;
    _closeness += (target - _closeness) * (_easeTime > 0 ? 1 - std::exp(-dt / _easeTime) : 1.0f);
    Apply();
}

void RingGlowFX::Apply() {
    const auto tint = [&](Platform::Color rest) {
        // The alpha is the blinking's.
        Platform::Color c = _outline->StartColor();
        c.r = Platform::Mathf::Lerp(rest.r, _glowColor.r, _closeness);
        c.g = Platform::Mathf::Lerp(rest.g, _glowColor.g, _closeness);
        c.b = Platform::Mathf::Lerp(rest.b, _glowColor.b, _closeness);
        return c;
    };
    Platform::Color start = tint(_restStart);
    start.a = _outline->StartColor().a;
    Platform::Color end = tint(_restEnd);
    end.a = _outline->EndColor().a;
    _outline->SetStartColor(start);
    _outline->SetEndColor(end);
    _outline->SetStartWidth(Platform::Mathf::Lerp(_restStartWidth, _glowWidth, _closeness));
    _outline->SetEndWidth(Platform::Mathf::Lerp(_restEndWidth, _glowWidth, _closeness));
}

} // namespace Quillmere::Core::Presentation::Line
