#include "platform/physics/PolygonCollider2D.h"

#include "platform/core/Errors.h"
#include "platform/physics/Collider2DDeclaration.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void PolygonCollider2D::Declare(ComponentDeclaration<PolygonCollider2D>& d) {
    DeclareBase(d);
    d.Field("_points", &PolygonCollider2D::_points);
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    if (points.size() < 3) {
        throw InvalidOperationError("A polygon collider needs at least three points");
    }
    _points = std::move(points);
    ShapeChanged();
}

void PolygonCollider2D::Describe(std::vector<ColliderShape>& out) const {
    ColliderShape shape{ColliderShape::Kind::Polygon, {}, 0};
    shape.points.reserve(_points.size());
    for (Vector2 p : _points) {
        shape.points.push_back(p + Offset());
    }
    out.push_back(std::move(shape));
}

} // namespace Platform
