#pragma once

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <vector>

class b2Body;
class b2Fixture;

namespace Platform {

class PhysicsWorld2D;
class Rigidbody2D;

// One piece of a collider's outline in its object's local space (offset included).
struct ColliderShape {
    enum class Kind {
        Circle,  // points[0] is the centre; the radius grows with the larger axis of the scale
        Polygon, // a closed outline, convex or not
        Chain,   // an open line: two points make one edge
    };
    Kind kind = Kind::Polygon;
    std::vector<Vector2> points;
    float radius = 0;
};

// How far `point` lies from `shape`, in the shape's own space: 0 inside a polygon, else to its nearest
// edge, a circle's rim or a lone point; infinity for a shape without points.
float Distance(const ColliderShape& shape, Vector2 point);

// The shape of an object in the physics world. It belongs to the body of the nearest Rigidbody2D up
// the hierarchy (its own object's first); with none it gets a static body of its own. The shape
// follows its object's world transform, scale included.
//
// Fixtures are made at the start of the next physics step after the collider is enabled or its
// settings change, and removed at once when it is disabled or destroyed. Removing them ends their
// contacts: the exits are queued like the others and delivered after the next step.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);
    Vector2 Offset() const { return _offset; }
    void SetOffset(Vector2 offset);

    // The nearest Rigidbody2D up from this object; null when the collider is static on its own.
    Rigidbody2D* AttachedRigidbody() const;

    // Whether, after the last step, this collider touches a collider whose object is now on a layer
    // of `mask`. A collider without fixtures (disabled, inactive, not yet stepped) touches nothing.
    bool IsTouchingLayers(LayerMask mask) const;

    // The world-space box around the shape as its transform places it now.
    Bounds2D WorldBounds() const;
    // The outline as its transform places it now: points in the world, a circle's radius scaled by
    // the larger axis.
    std::vector<ColliderShape> WorldShapes() const;

protected:
    Collider2D() = default;

    // The settings every collider shares, for the concrete type T (physics/Collider2DDeclaration.h).
    template <class T>
    static void DeclareBase(ComponentDeclaration<T>& d);

    // The outline, in the object's local space with the offset applied.
    virtual void Describe(std::vector<ColliderShape>& out) const = 0;
    // The outline changed: the fixtures are rebuilt at the start of the next step.
    void ShapeChanged();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnValidate() override;

private:
    friend class PhysicsWorld2D;
    friend class Rigidbody2D;

    bool _isTrigger = false;
    Vector2 _offset{};

    PhysicsWorld2D* _world = nullptr;
    b2Body* _body = nullptr;
    // Null while the body is a static one of the collider's own.
    Rigidbody2D* _rigidbody = nullptr;
    std::vector<b2Fixture*> _fixtures;
    bool _pending = false;
    // Transform versions seen at the last build or sync: the object's alone for a static body of
    // its own, the object's minus its body object's for a collider below its body.
    uint64_t _seenVersion = 0;
    // Order of watching, so that colliders found in any order are still served in the same one.
    uint64_t _serial = 0;
    uint64_t _visited = 0;
    Vector3 _builtScale{1, 1, 1};
};

} // namespace Platform
