/*
 * Holds an edge collider's points and describes them as one chain shape for the physics world to
 * build; setting new points replaces the list and reports a changed shape.
 */
#include "platform/physics/EdgeCollider2D.h"

#include "platform/core/Errors.h"
#include "platform/physics/Collider2DDeclaration.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void EdgeCollider2D::Declare(ComponentDeclaration<EdgeCollider2D>& d) {
    DeclareBase(d);
    d.Field("_points", &EdgeCollider2D::_points);
}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    // The check comes first, so a rejected list leaves the old points in place.
    if (points.size() < 2) {
        throw InvalidOperationError("An edge collider needs at least two points");
    }
    _points = std::move(points);
    ShapeChanged();
}

void EdgeCollider2D::Describe(std::vector<ColliderShape>& out) const {
    ColliderShape shape{ColliderShape::Kind::Chain, {}, 0};
    shape.points.reserve(_points.size());
    for (Vector2 p : _points) {
        shape.points.push_back(p + Offset());
    }
    out.push_back(std::move(shape));
}

} // namespace Platform
