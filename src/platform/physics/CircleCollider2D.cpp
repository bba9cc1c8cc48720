#include "platform/physics/CircleCollider2D.h"

namespace Platform {

void CircleCollider2D::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CircleCollider2D::Describe(std::vector<ColliderShape>& out) const {
    out.push_back({ColliderShape::Kind::Circle, {Offset()}, _radius});
}

} // namespace Platform
