#include "platform/physics/Collider2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform {

namespace {

// Plain root of the squares: hypot's care for overflow costs much here and level sizes never need it.
float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float SegmentDistance2(Vector2 p, Vector2 a, Vector2 b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = p.x - (a.x + t * dx);
    const float ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// Even-odd crossings: a rotated or concave outline alike.
bool Inside(Vector2 p, const std::vector<Vector2>& polygon) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace

float Distance(const ColliderShape& s, Vector2 p) {
    constexpr float far = std::numeric_limits<float>::infinity();
    if (s.points.empty()) {
        return far;
    }
    if (s.kind == ColliderShape::Kind::Circle) {
        return std::max(0.0f, Length(p.x - s.points[0].x, p.y - s.points[0].y) - s.radius);
    }
    if (s.kind == ColliderShape::Kind::Polygon && s.points.size() >= 3 && Inside(p, s.points)) {
        return 0;
    }
    // The nearest edge by squares, one root at the end.
    float best = far;
    const size_t edges = s.kind == ColliderShape::Kind::Polygon ? s.points.size() : s.points.size() - 1;
    for (size_t i = 0; i < edges; ++i) {
        best = std::min(best, SegmentDistance2(p, s.points[i], s.points[(i + 1) % s.points.size()]));
    }
    if (s.points.size() == 1) {
        best = (p.x - s.points[0].x) * (p.x - s.points[0].x) + (p.y - s.points[0].y) * (p.y - s.points[0].y);
    }
    return std::sqrt(best);
}

Collider2D::~Collider2D() {
    if (_world != nullptr) {
        _world->Forget(*this);
    }
}

void Collider2D::SetIsTrigger(bool isTrigger) {
    if (isTrigger != _isTrigger) {
        _isTrigger = isTrigger;
        ShapeChanged();
    }
}

void Collider2D::SetOffset(Vector2 offset) {
    _offset = offset;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    if (_world != nullptr && IsAwake() && IsActiveAndEnabled()) {
        _world->Queue(*this);
    }
}

void Collider2D::Awake() {
    if (GetScene().IsLive()) {
        _world = &GetScene().Extension<PhysicsWorld2D>();
    }
}

void Collider2D::OnEnable() {
    if (_world != nullptr) {
        _world->Queue(*this);
    }
}

void Collider2D::OnDisable() {
    if (_world != nullptr) {
        _world->Detach(*this);
    }
}

void Collider2D::OnDestroy() {
    if (_world != nullptr) {
        _world->Forget(*this);
        _world = nullptr;
    }
}

void Collider2D::OnValidate() { ShapeChanged(); }

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        for (const auto& component : t->GetGameObject().Components()) {
            auto* rb = dynamic_cast<Rigidbody2D*>(component.get());
            if (rb != nullptr && !rb->IsDestroyed()) {
                return rb;
            }
        }
    }
    return nullptr;
}

bool Collider2D::IsTouchingLayers(LayerMask mask) const {
    if (_body == nullptr || _fixtures.empty()) {
        return false;
    }
    // The body's list also holds pairs whose boxes merely overlap, and pairs of its other colliders.
    for (b2ContactEdge* edge = _body->GetContactList(); edge != nullptr; edge = edge->next) {
        b2Contact& contact = *edge->contact;
        if (!contact.IsTouching()) {
            continue;
        }
        const auto* a = reinterpret_cast<const Collider2D*>(contact.GetFixtureA()->GetUserData().pointer);
        const auto* b = reinterpret_cast<const Collider2D*>(contact.GetFixtureB()->GetUserData().pointer);
        const Collider2D* other = a == this ? b : (b == this ? a : nullptr);
        if (other != nullptr && mask.Contains(other->GetGameObject().Layer())) {
            return true;
        }
    }
    return false;
}

std::vector<ColliderShape> Collider2D::WorldShapes() const {
    std::vector<ColliderShape> shapes;
    Describe(shapes);
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    for (ColliderShape& shape : shapes) {
        for (Vector2& p : shape.points) {
            p = t.TransformPoint(Vector3(p)).XY();
        }
        if (shape.kind == ColliderShape::Kind::Circle) {
            shape.radius *= std::max(std::abs(scale.x), std::abs(scale.y));
        }
    }
    return shapes;
}

Bounds2D Collider2D::WorldBounds() const {
    std::vector<ColliderShape> shapes;
    Describe(shapes);
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    constexpr float inf = std::numeric_limits<float>::infinity();
    Bounds2D b{{inf, inf}, {-inf, -inf}};
    auto grow = [&b](Vector2 p, float r) {
        b.min = {std::min(b.min.x, p.x - r), std::min(b.min.y, p.y - r)};
        b.max = {std::max(b.max.x, p.x + r), std::max(b.max.y, p.y + r)};
    };
    for (const ColliderShape& shape : shapes) {
        if (shape.kind == ColliderShape::Kind::Circle) {
            if (!shape.points.empty()) {
                grow(t.TransformPoint(Vector3(shape.points[0])).XY(),
                     shape.radius * std::max(std::abs(scale.x), std::abs(scale.y)));
            }
            continue;
        }
        for (Vector2 p : shape.points) {
            grow(t.TransformPoint(Vector3(p)).XY(), 0);
        }
    }
    if (b.min.x > b.max.x) {
        const Vector2 at = t.Position().XY();
        return {at, at};
    }
    return b;
}

} // namespace Platform
