#include "platform/render/LineRenderer.h"

#include "platform/core/Bounds.h"
#include "platform/core/Transform.h"
#include "platform/render/StrokeRendererDeclaration.h"
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Platform {

void LineRenderer::Declare(ComponentDeclaration<LineRenderer>& d) {
    d.Field("_positions", &LineRenderer::_positions);
    d.Field("_useWorldSpace", &LineRenderer::_useWorldSpace);
    DeclareStroke(d);
    d.Field<int32_t>("_sortingOrder", &LineRenderer::_sortingOrder);
}

void LineRenderer::CheckIndex(int index) const {
    if (index < 0 || index >= PositionCount()) {
        throw std::out_of_range("LineRenderer position " + std::to_string(index) + " of " +
                                std::to_string(PositionCount()));
    }
}

void LineRenderer::PointsChanged() {
    ++_pointsChanges;
    BoundsChanged();
}

void LineRenderer::OnValidate() {
    PointsChanged();
    StrokeRenderer::OnValidate();
}

void LineRenderer::SetPositionCount(int count) {
    _positions.resize(static_cast<size_t>(std::max(count, 0)));
    PointsChanged();
}

void LineRenderer::SetPositions(std::vector<Vector3> positions) {
    _positions = std::move(positions);
    PointsChanged();
}

void LineRenderer::SetUseWorldSpace(bool world) {
    if (world != _useWorldSpace) {
        _useWorldSpace = world;
        PointsChanged();
    }
}

Vector3 LineRenderer::GetPosition(int index) const {
    CheckIndex(index);
    return _positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    CheckIndex(index);
    _positions[static_cast<size_t>(index)] = position;
    PointsChanged();
}

const std::vector<Vector3>& LineRenderer::CachedWorldPositions() const {
    if (_useWorldSpace) {
        if (!_worldSpaceKnown || _worldKnown || _worldFromChanges != _pointsChanges) {
            _worldFromChanges = _pointsChanges;
            _worldSpaceKnown = true;
            _worldKnown = false;
            ++_worldStamp;
        }
        return _positions;
    }
    _worldSpaceKnown = false;
    const uint64_t version = GetTransform().Version();
    if (_worldKnown && _worldVersion == version && _worldFromChanges == _pointsChanges) {
        return _world;
    }
    ++_worldStamp;
    _world = _positions;
    GetTransform().TransformPoints(_world.data(), _world.size());
    _worldFromChanges = _pointsChanges;
    _worldVersion = version;
    _worldKnown = true;
    return _world;
}

Bounds2D LineRenderer::WorldBounds() const {
    const std::vector<Vector3>& points = CachedWorldPositions();
    if (points.empty()) {
        return Bounds::AtPoint(GetTransform().Position().XY());
    }
    const float half = HalfWidest();
    if (_boundsStamp == _worldStamp && _boundsHalf == half) {
        return _bounds;
    }
    if (_boundsStamp != _worldStamp) {
        Bounds2D p = Bounds::AtPoint(points.front().XY());
        for (const Vector3& point : points) {
            Bounds::Encapsulate(p, point.XY());
        }
        _pointBounds = p;
        _boundsStamp = _worldStamp;
    }
    Bounds2D b = _pointBounds;
    Bounds::Expand(b, half);
    _bounds = b;
    _boundsHalf = half;
    return b;
}

} // namespace Platform
