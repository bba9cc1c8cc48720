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

void TrailRenderer::PrepareFrame(double gameTime) {
    // Same tolerance as a timed wait: a sample `_time` old is gone, whatever the float sums say.
    while (!_samples.empty() && gameTime - _samples.front().time + WaitTolerance >= _time) {
        _samples.pop_front();
    }
    if (_emitting) {
        _samples.push_back({GetTransform().Position(), gameTime});
    }
}

Bounds2D TrailRenderer::WorldBounds() const {
    Bounds2D b = Bounds::AtPoint(GetTransform().Position().XY());
    for (const TrailSample& s : _samples) {
        Bounds::Encapsulate(b, s.point.XY());
    }
    Bounds::Expand(b, HalfWidest());
    return b;
}

void TrailRenderer::Emit(const WorldView& view, DrawList& out) const {
    std::vector<Vector3> points;
    points.reserve(_samples.size() + 1);
    points.push_back(GetTransform().Position());
    for (auto it = _samples.rbegin(); it != _samples.rend(); ++it) {
        if (Vector3::Distance(it->point, points.back()) > 1e-5f) {
            points.push_back(it->point);
        }
    }
    EmitStrip(points, view, out);
}

} // namespace Platform
