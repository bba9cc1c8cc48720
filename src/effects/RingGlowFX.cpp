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
    _distanceOwed = false;
    _anchorKnown = false;
    _ringKnown = false;
}

namespace {

// One segment's squared distance, worked out as NearestDistance does.
double SegmentSquare(const Platform::Vector3& a, const Platform::Vector3& b, Platform::Vector3 point) {
    const float ax = a.x;
    const float ay = a.y;
    const float dx = b.x - ax;
    const float dy = b.y - ay;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? std::clamp(((point.x - ax) * dx + (point.y - ay) * dy) / length2, 0.0f, 1.0f) : 0;
    const double ex = ax + dx * t - point.x;
    const double ey = ay + dy * t - point.y;
    return ex * ex + ey * ey;
}

constexpr size_t RunLength = 8;
// Boxes are grown by far more than the rounding of a segment's nearest point can leave it outside.
constexpr float BoxMargin = 1e-3f;

} // namespace

float RingGlowFX::NearestDistance(const std::vector<Platform::Vector3>& ring, Platform::Vector3 point) {
    if (ring.size() == 1) {
        return std::hypot(ring[0].x - point.x, ring[0].y - point.y);
    }
    if (ring.empty()) {
        return std::numeric_limits<float>::max();
    }
    // The least square in double, one root at the end: the float distance of each segment is the
    // rounded root of that square, so the nearest comes out as a root per segment would give it.
    double best = std::numeric_limits<double>::max();
    for (size_t i = 1; i < ring.size(); ++i) {
        best = std::min(best, SegmentSquare(ring[i - 1], ring[i], point));
    }
    return static_cast<float>(std::sqrt(best));
}

void NearestOnRing::Reset(const std::vector<Platform::Vector3>& ring) {
    _ring = ring;
    _runs.clear();
    for (size_t first = 0; first + 1 < ring.size(); first += RunLength) {
        Run run;
        run.first = first;
        run.last = std::min(first + RunLength, ring.size() - 1);
        run.minX = run.maxX = ring[first].x;
        run.minY = run.maxY = ring[first].y;
        for (size_t i = first + 1; i <= run.last; ++i) {
            run.minX = std::min(run.minX, ring[i].x);
            run.maxX = std::max(run.maxX, ring[i].x);
            run.minY = std::min(run.minY, ring[i].y);
            run.maxY = std::max(run.maxY, ring[i].y);
        }
        run.minX -= BoxMargin;
        run.minY -= BoxMargin;
        run.maxX += BoxMargin;
        run.maxY += BoxMargin;
        _runs.push_back(run);
    }
    _lowest.resize(_runs.size());
}

float NearestOnRing::Distance(Platform::Vector3 point) const {
    const std::vector<Platform::Vector3>& ring = _ring;
    if (ring.size() < 2 || _runs.empty()) {
        return RingGlowFX::NearestDistance(ring, point);
    }
    // The nearest box first, so that the rest are mostly passed over.
    size_t start = 0;
    for (size_t r = 0; r < _runs.size(); ++r) {
        const Run& run = _runs[r];
        const double gx = std::max({run.minX - point.x, point.x - run.maxX, 0.0f});
        const double gy = std::max({run.minY - point.y, point.y - run.maxY, 0.0f});
        _lowest[r] = gx * gx + gy * gy;
        if (_lowest[r] < _lowest[start]) {
            start = r;
        }
    }
    double best = std::numeric_limits<double>::max();
    const auto scan = [&](const Run& run) {
        for (size_t i = run.first; i < run.last; ++i) {
            best = std::min(best, SegmentSquare(ring[i], ring[i + 1], point));
        }
    };
    scan(_runs[start]);
    for (size_t r = 0; r < _runs.size(); ++r) {
        if (r != start && _lowest[r] <= best) {
            scan(_runs[r]);
        }
    }
    return static_cast<float>(std::sqrt(best));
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
    _distanceOwed = false;
    if (_barbers->IsOrbiting()) {
        // The pivot stands where the last tap found it clear; the one circling it is the danger.
        const Platform::Transform* pivot = _barbers->CurrentPivot();
        const Platform::Transform* walker =
            pivot == _barbers->LeftPivot() ? _barbers->RightPivot() : _barbers->LeftPivot();
        if (walker != nullptr) {
            const std::vector<Platform::Vector3>& ring = _outline->WorldPositions();
            if (!_ringKnown || _ringStamp != _outline->WorldPositionsStamp()) {
                _nearest.Reset(ring);
                _ringStamp = _outline->WorldPositionsStamp();
                _ringKnown = true;
                _anchorKnown = false;
            }
            const Platform::Vector3 at = walker->Position();
            // Beyond both ends of the glow, closeness is 0 whatever the distance; the margin is far
            // above the rounding of a distance worked out in floats.
            constexpr double Margin = 1e-3;
            const double reach = std::max(_nearDistance, _farDistance);
            const double walked = _anchorKnown ? std::hypot(static_cast<double>(at.x) - _anchor.x,
                                                            static_cast<double>(at.y) - _anchor.y)
                                               : HUGE_VAL;
            if (_anchorKnown && _anchorDistance - walked > reach + Margin) {
                _distanceOwed = true;
                _owedAt = at;
            } else {
                _distance = _nearest.Distance(at);
                _anchor = at;
                _anchorDistance = _distance;
                _anchorKnown = true;
                target = ClosenessAt(_distance, _nearDistance, _farDistance);
            }
        }
    }
    const float dt = Time().deltaTime;
    _closeness += (target - _closeness) * (_easeTime > 0 ? 1 - std::exp(-dt / _easeTime) : 1.0f);
    Apply();
}

float RingGlowFX::Distance() const {
    if (_distanceOwed) {
        _distance = _nearest.Distance(_owedAt);
        _distanceOwed = false;
    }
    return _distance;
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
