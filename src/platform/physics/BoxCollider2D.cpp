#include "platform/physics/BoxCollider2D.h"

#include "platform/physics/Collider2DDeclaration.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void BoxCollider2D::Declare(ComponentDeclaration<BoxCollider2D>& d) {
    DeclareBase(d);
    d.Field("_size", &BoxCollider2D::_size);
}

void BoxCollider2D::SetSize(Vector2 size) {
    _size = size;
    ShapeChanged();
}

void BoxCollider2D::Describe(std::vector<ColliderShape>& out) const {
    const Vector2 h = _size * 0.5f;
    const Vector2 c = Offset();
    out.push_back({ColliderShape::Kind::Polygon,
                   {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}},
                   0});
}

} // namespace Platform
