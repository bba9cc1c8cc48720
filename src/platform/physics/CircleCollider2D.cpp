#include "platform/physics/CircleCollider2D.h"

#include "platform/physics/Collider2DDeclaration.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void CircleCollider2D::Declare(ComponentDeclaration<CircleCollider2D>& d) {
    DeclareBase(d);
    d.Field("_radius", &CircleCollider2D::_radius);
}

void CircleCollider2D::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CircleCollider2D::Describe(std::vector<ColliderShape>& out) const {
    out.push_back({ColliderShape::Kind::Circle, {Offset()}, _radius});
}

} // namespace Platform
