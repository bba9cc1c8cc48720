#include "platform/render/TrailRenderer.h"

#include "platform/core/Bounds.h"
#include "platform/core/Clock.h"
#include "platform/core/Transform.h"
#include "platform/render/StrokeRendererDeclaration.h"
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace Platform {

void TrailRenderer::Declare(ComponentDeclaration<TrailRenderer>& d) {
    d.Field("_time", &TrailRenderer::_time);
    d.Field("_emitting", &TrailRenderer::_emitting);
    DeclareStroke(d);
    d.Field<int32_t>("_sortingOrder", &TrailRenderer::_sortingOrder);
}

Vector3 TrailRenderer::Position() const {
    const Transform& t = GetTransform();
    const uint64_t version = t.Version();
    if (!_positionKnown || version != _positionVersion) {
        _position = t.Position();
        _positionVersion = version;
        _positionKnown = true;
    }
    return _position;
}

void TrailRenderer::PushSample(const TrailSample& sample) {
    const uint64_t number = _oldestSample + _samples.size();
    _samples.push_back(sample);
    _minX.Push(number, sample.point.x);
    _minY.Push(number, sample.point.y);
    _maxX.Push(number, sample.point.x);
    _maxY.Push(number, sample.point.y);
}

void TrailRenderer::DropOldest() {
    _samples.pop_front();
    _minX.Drop(_oldestSample);
    _minY.Drop(_oldestSample);
    _maxX.Drop(_oldestSample);
    _maxY.Drop(_oldestSample);
    ++_oldestSample;
}

void TrailRenderer::Clear() {
    if (!_samples.empty()) {
        while (!_samples.empty()) {
            DropOldest();
        }
        BoundsChanged();
    }
}

void TrailRenderer::PrepareFrame(double gameTime) {
    const size_t before = _samples.size();
    // Same tolerance as a timed wait: a sample `_time` old is gone, whatever the float sums say.
    while (!_samples.empty() && gameTime - _samples.front().time + WaitTolerance >= _time) {
        DropOldest();
    }
    if (_emitting) {
        PushSample({Position(), gameTime});
    }
    if (_emitting || _samples.size() != before) {
        BoundsChanged();
    }
}

Bounds2D TrailRenderer::WorldBounds() const {
    Bounds2D b = Bounds::AtPoint(Position().XY());
    if (!_samples.empty()) {
        Bounds::Encapsulate(b, {_minX.Value(), _minY.Value()});
        Bounds::Encapsulate(b, {_maxX.Value(), _maxY.Value()});
    }
    Bounds::Expand(b, HalfWidest());
    return b;
}

void TrailRenderer::Emit(const WorldView& view, DrawList& out) const {
    std::vector<Vector3> points;
    points.reserve(_samples.size() + 1);
    points.push_back(Position());
    for (auto it = _samples.rbegin(); it != _samples.rend(); ++it) {
        if (Vector3::Distance(it->point, points.back()) > 1e-5f) {
            points.push_back(it->point);
        }
    }
    EmitStrip(points, view, out);
}

} // namespace Platform
