#include "platform/physics/PhysicsWorld2D.h"

#include "platform/core/ComponentHooks.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PolygonGeometry.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Project.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace Platform {

namespace {

using namespace PolygonGeometry;

constexpr int32 VelocityIterations = 8;
constexpr int32 PositionIterations = 3;
// Solid contacts only; triggers never feel it.
constexpr float Friction = 0.4f;

Collider2D* ColliderOf(const b2Fixture& fixture) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer); // NOLINT
}

// One fixture's worth of shape, in its body's frame, as plain values: the world's shape objects leave
// fields unset until their setters run, which copies of them would carry along.
struct Piece {
    b2Shape::Type type = b2Shape::e_circle;
    std::vector<b2Vec2> points; // a circle's centre, an edge's ends, a polygon's outline, a chain's line
    float radius = 0;
    int32 polygonCount = 0; // vertices the world keeps of the polygon
    b2Vec2 prev{0, 0};
    b2Vec2 next{0, 0};

    int32 VertexCount() const {
        switch (type) {
        case b2Shape::e_polygon: return polygonCount;
        case b2Shape::e_chain: return static_cast<int32>(points.size());
        case b2Shape::e_edge: return 2;
        default: return 1;
        }
    }
};

bool AddPolygon(std::vector<Piece>& pieces, const std::vector<b2Vec2>& points) {
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices || std::abs(SignedArea(points)) < MinPieceArea) {
        return false;
    }
    b2PolygonShape hull;
    hull.Set(points.data(), static_cast<int32>(points.size()));
    Piece piece;
    piece.type = b2Shape::e_polygon;
    piece.points = points;
    piece.polygonCount = hull.m_count;
    pieces.push_back(std::move(piece));
    return true;
}

// The collider's outline mapped from its object's space into its body's frame.
std::vector<Piece> MakePieces(const Collider2D& collider, const std::vector<ColliderShape>& shapes, const Transform& own,
                              Vector2 bodyPosition, float bodyAngle) {
    const b2Rot toBody(-bodyAngle);
    auto map = [&](Vector2 local) {
        const Vector3 w = own.TransformPoint(Vector3(local));
        return b2Mul(toBody, b2Vec2(w.x - bodyPosition.x, w.y - bodyPosition.y));
    };
    const Vector3 scale = own.LossyScale();
    std::vector<Piece> pieces;
    bool dropped = false;
    for (const ColliderShape& shape : shapes) {
        std::vector<b2Vec2> points;
        points.reserve(shape.points.size());
        for (Vector2 p : shape.points) {
            points.push_back(map(p));
        }
        switch (shape.kind) {
        case ColliderShape::Kind::Circle: {
            const float radius = shape.radius * std::max(std::abs(scale.x), std::abs(scale.y));
            if (points.empty() || !(radius > 0)) {
                dropped = true;
                break;
            }
            Piece piece;
            piece.type = b2Shape::e_circle;
            piece.points = {points[0]};
            piece.radius = radius;
            pieces.push_back(std::move(piece));
            break;
        }
        case ColliderShape::Kind::Polygon: {
            points = Weld(points, true);
            if (points.size() < 3) {
                dropped = true;
                break;
            }
            if (SignedArea(points) < 0) {
                std::reverse(points.begin(), points.end());
            }
            if (points.size() <= b2_maxPolygonVertices && IsConvex(points)) {
                dropped = !AddPolygon(pieces, points) || dropped;
            } else {
                for (const auto& triangle : Triangulate(points)) {
                    AddPolygon(pieces, triangle);
                }
            }
            break;
        }
        case ColliderShape::Kind::Chain: {
            points = Weld(points, false);
            if (points.size() < 2) {
                dropped = true;
                break;
            }
            Piece piece;
            if (points.size() == 2) {
                piece.type = b2Shape::e_edge;
                piece.points = std::move(points);
            } else {
                piece.type = b2Shape::e_chain;
                piece.prev = points[0] + (points[0] - points[1]);
                piece.next = points.back() + (points.back() - points[points.size() - 2]);
                piece.points = std::move(points);
            }
            pieces.push_back(std::move(piece));
            break;
        }
        }
    }
    if (dropped || pieces.empty()) {
        collider.GetLog().Warning("Collider on '" + collider.GetGameObject().Path() +
                                  "' has a degenerate shape; the degenerate part is left out of the physics world");
    }
    return pieces;
}

bool SameStructure(const std::vector<b2Fixture*>& fixtures, const std::vector<Piece>& pieces, bool sensor) {
    if (fixtures.size() != pieces.size()) {
        return false;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        const b2Fixture& f = *fixtures[i];
        if (f.GetType() != pieces[i].type || f.IsSensor() != sensor) {
            return false;
        }
        int32 count = 1;
        if (f.GetType() == b2Shape::e_polygon) {
            count = static_cast<const b2PolygonShape*>(f.GetShape())->m_count;
        } else if (f.GetType() == b2Shape::e_chain) {
            count = static_cast<const b2ChainShape*>(f.GetShape())->m_count;
        } else if (f.GetType() == b2Shape::e_edge) {
            count = 2;
        }
        if (count != pieces[i].VertexCount()) {
            return false;
        }
    }
    return true;
}

// Same kinds and vertex counts: the world allows the geometry to change under its contacts.
void Reshape(b2Fixture& fixture, const Piece& piece) {
    b2Shape& shape = *fixture.GetShape();
    switch (piece.type) {
    case b2Shape::e_circle:
        static_cast<b2CircleShape&>(shape).m_p = piece.points[0];
        shape.m_radius = piece.radius;
        break;
    case b2Shape::e_polygon:
        static_cast<b2PolygonShape&>(shape).Set(piece.points.data(), static_cast<int32>(piece.points.size()));
        break;
    case b2Shape::e_edge: static_cast<b2EdgeShape&>(shape).SetTwoSided(piece.points[0], piece.points[1]); break;
    case b2Shape::e_chain: {
        auto& chain = static_cast<b2ChainShape&>(shape);
        std::copy(piece.points.begin(), piece.points.end(), chain.m_vertices);
        chain.m_prevVertex = piece.prev;
        chain.m_nextVertex = piece.next;
        break;
    }
    default: break;
    }
}

b2Fixture* CreateFixture(b2Body& body, const Piece& piece, Collider2D& collider, bool sensor) {
    b2FixtureDef def;
    def.friction = Friction;
    def.restitution = 0;
    def.isSensor = sensor;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
    // Only the shape of the piece's kind is set up; the world copies it into the fixture.
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2ChainShape chain;
    switch (piece.type) {
    case b2Shape::e_circle:
        circle.m_p = piece.points[0];
        circle.m_radius = piece.radius;
        def.shape = &circle;
        def.density = 1;
        break;
    case b2Shape::e_polygon:
        polygon.Set(piece.points.data(), static_cast<int32>(piece.points.size()));
        def.shape = &polygon;
        def.density = 1;
        break;
    case b2Shape::e_edge:
        edge.SetTwoSided(piece.points[0], piece.points[1]);
        def.shape = &edge;
        break;
    case b2Shape::e_chain:
        chain.CreateChain(piece.points.data(), static_cast<int32>(piece.points.size()), piece.prev, piece.next);
        def.shape = &chain;
        break;
    default: return nullptr;
    }
    return body.CreateFixture(&def);
}

b2BodyType ToBox2D(BodyType type) {
    switch (type) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}

template <class T>
void EraseOne(std::vector<T*>& items, T* item) {
    const auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) {
        items.erase(it);
    }
}

} // namespace

// Only records: the world is locked while it calls these.
class PhysicsWorld2D::Listener final : public b2ContactListener, public b2ContactFilter {
public:
    explicit Listener(PhysicsWorld2D& world) : _owner(world) {}
    void BeginContact(b2Contact* contact) override { _owner.OnContact(*contact, true); }
    void EndContact(b2Contact* contact) override { _owner.OnContact(*contact, false); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return _owner.ShouldCollide(*a, *b); }

private:
    PhysicsWorld2D& _owner;
};

PhysicsWorld2D::PhysicsWorld2D(Scene& scene)
    : _scene(scene), _world(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      _listener(std::make_unique<Listener>(*this)) {
    _world->SetContactListener(_listener.get());
    _world->SetContactFilter(_listener.get());
    _layerChanged = scene.LayerChanged().Subscribe([this](GameObject& object) { Refilter(object); });
    if (scene.IsLive()) {
        Engine& engine = scene.GetEngine();
        _project = &engine.GetProject();
        _stepHook = engine.Hook(FrameStage::PhysicsStep).Subscribe([this, &engine] {
            if (engine.ActiveScene() == &_scene) {
                Step(engine.GetClock().fixedDeltaTime);
            }
        });
    }
}

PhysicsWorld2D::~PhysicsWorld2D() {
    // The scene's objects are gone by now; nothing may call back into them.
    _world->SetContactListener(nullptr);
}

Vector2 PhysicsWorld2D::Gravity() const {
    const b2Vec2 g = _world->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld2D::SetGravity(Vector2 gravity) { _world->SetGravity({gravity.x, gravity.y}); }

int PhysicsWorld2D::BodyCount() const { return _world->GetBodyCount(); }
int PhysicsWorld2D::ContactCount() const { return _world->GetContactCount(); }

std::vector<Collider2D*> PhysicsWorld2D::OverlapPoint(Vector2 point) {
    PushTransforms();
    BuildPending();
    struct Query final : b2QueryCallback {
        b2Vec2 at;
        std::vector<Collider2D*> found;
        bool ReportFixture(b2Fixture* fixture) override {
            Collider2D* c = ColliderOf(*fixture);
            if (fixture->TestPoint(at) && std::find(found.begin(), found.end(), c) == found.end()) {
                found.push_back(c);
            }
            return true;
        }
    } query;
    query.at = {point.x, point.y};
    b2AABB box;
    box.lowerBound = query.at - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = query.at + b2Vec2(b2_linearSlop, b2_linearSlop);
    _world->QueryAABB(&query, box);
    return std::move(query.found);
}

void PhysicsWorld2D::Step(float deltaTime) {
    if (_inDelivery) {
        throw InvalidOperationError("The physics world cannot step while it delivers its notifications");
    }
    PushTransforms();
    BuildPending();
    _world->Step(deltaTime, VelocityIterations, PositionIterations);
    PullPoses();
    Deliver();
}

// ---------------------------------------------------------------------------------------------------
// Bodies

b2Body* PhysicsWorld2D::CreateBody(Rigidbody2D& rb) {
    Transform& t = rb.GetTransform();
    const Vector3 p = t.Position();
    b2BodyDef def;
    def.type = ToBox2D(rb._bodyType);
    def.position.Set(p.x, p.y);
    def.angle = t.Rotation() * Mathf::Deg2Rad;
    def.gravityScale = rb._gravityScale;
    def.linearDamping = rb._linearDrag;
    def.angularDamping = rb._angularDrag;
    def.fixedRotation = rb._freezeRotation;
    def.allowSleep = rb._sleepMode != SleepMode::NeverSleep;
    def.awake = rb._sleepMode != SleepMode::StartAsleep;
    def.enabled = rb._simulated && rb.IsActiveAndEnabled();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    b2Body* body = _world->CreateBody(&def);
    rb._body = body;
    rb._syncedVersion = t.Version();
    rb._syncedScale = t.LossyScale();
    rb._syncedX = body->GetPosition().x;
    rb._syncedY = body->GetPosition().y;
    rb._syncedZ = p.z;
    rb._syncedAngle = body->GetAngle();
    rb._serial = _nextSerial++;
    _bodies.push_back(&rb);
    Follow(t, &rb, nullptr);
    BodiesChanged();
    rb.ApplyMass();
    Reattach(rb.GetGameObject());
    return body;
}

void PhysicsWorld2D::DestroyBody(Rigidbody2D& rb) {
    if (rb._body == nullptr) {
        return;
    }
    // The fixtures go first, so that no collider keeps a pointer into the destroyed body.
    const std::vector<Collider2D*> attached = rb._colliders;
    for (Collider2D* c : attached) {
        Detach(*c);
        if (c->IsAwake() && c->IsActiveAndEnabled()) {
            Queue(*c);
        }
    }
    _world->DestroyBody(rb._body);
    rb._body = nullptr;
    EraseOne(_bodies, &rb);
    Unfollow(rb.GetTransform(), &rb, nullptr);
    BodiesChanged();
}

void PhysicsWorld2D::Reattach(GameObject& from) {
    for (Collider2D* c : from.GetComponentsInChildren<Collider2D>(true)) {
        if (!c->_fixtures.empty() && c->AttachedRigidbody() != c->_rigidbody) {
            Queue(*c);
        }
    }
}

void PhysicsWorld2D::Nudge(b2Body& body) { body.SetTransform(body.GetPosition(), body.GetAngle()); }

bool PhysicsWorld2D::ChangeType(b2Body& body, BodyType type) {
    if (body.GetType() == ToBox2D(type)) {
        return false;
    }
    body.SetType(ToBox2D(type));
    Nudge(body);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Colliders

void PhysicsWorld2D::Queue(Collider2D& collider) {
    if (!collider._pending) {
        collider._pending = true;
        _pending.push_back(&collider);
    }
}

void PhysicsWorld2D::Detach(Collider2D& collider) {
    if (collider._pending) {
        collider._pending = false;
        EraseOne(_pending, &collider);
    }
    if (collider._body == nullptr) {
        return;
    }
    if (std::find(_watched.begin(), _watched.end(), &collider) != _watched.end()) {
        EraseOne(_watched, &collider);
        Unfollow(collider.GetTransform(), nullptr, &collider);
    }
    for (b2Fixture* f : collider._fixtures) {
        collider._body->DestroyFixture(f);
    }
    collider._fixtures.clear();
    if (Rigidbody2D* rb = collider._rigidbody) {
        EraseOne(rb->_colliders, &collider);
        rb->ApplyMass();
    } else {
        _world->DestroyBody(collider._body);
    }
    collider._body = nullptr;
    collider._rigidbody = nullptr;
}

void PhysicsWorld2D::Forget(Collider2D& collider) {
    Detach(collider);
    std::erase_if(_touching, [&collider](const auto& entry) {
        return entry.first.first == &collider || entry.first.second == &collider;
    });
    for (auto* list : {&_queue, &_delivering}) {
        for (Notification& n : *list) {
            if (n.a == &collider || n.b == &collider) {
                n.a = nullptr;
                n.b = nullptr;
            }
        }
    }
}

void PhysicsWorld2D::Build(Collider2D& collider) {
    Rigidbody2D* rb = collider.AttachedRigidbody();
    b2Body* body = nullptr;
    if (rb != nullptr) {
        body = rb->EnsureBody();
        if (body == nullptr) {
            return;
        }
    }
    Transform& own = collider.GetTransform();
    const Transform& bodyTransform = rb != nullptr ? rb->GetTransform() : own;
    const Vector3 bodyPosition = bodyTransform.Position();
    const float bodyAngle = bodyTransform.Rotation() * Mathf::Deg2Rad;

    std::vector<ColliderShape> shapes;
    collider.Describe(shapes);
    const std::vector<Piece> pieces = MakePieces(collider, shapes, own, bodyPosition.XY(), bodyAngle);

    const bool sameBody = collider._body != nullptr && collider._rigidbody == rb;
    if (sameBody && SameStructure(collider._fixtures, pieces, collider._isTrigger)) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            Reshape(*collider._fixtures[i], pieces[i]);
        }
        if (rb == nullptr) {
            collider._body->SetTransform({bodyPosition.x, bodyPosition.y}, bodyAngle);
        } else {
            Nudge(*collider._body);
        }
    } else {
        Detach(collider);
        if (rb == nullptr) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(bodyPosition.x, bodyPosition.y);
            def.angle = bodyAngle;
            body = _world->CreateBody(&def);
        }
        collider._body = body;
        collider._rigidbody = rb;
        for (const Piece& piece : pieces) {
            collider._fixtures.push_back(CreateFixture(*body, piece, collider, collider._isTrigger));
        }
        if (rb != nullptr) {
            rb->_colliders.push_back(&collider);
        }
        if (rb == nullptr || &rb->GetGameObject() != &collider.GetGameObject()) {
            collider._serial = _nextSerial++;
            _watched.push_back(&collider);
            Follow(own, nullptr, &collider);
        }
    }
    if (rb != nullptr) {
        rb->ApplyMass();
    }
    collider._builtScale = own.LossyScale();
    collider._seenVersion = rb != nullptr ? own.Version() - rb->GetTransform().Version() : own.Version();
}

void PhysicsWorld2D::Refilter(GameObject& object) {
    for (const auto& component : object.Components()) {
        auto* c = dynamic_cast<Collider2D*>(component.get());
        if (c == nullptr || c->_body == nullptr) {
            continue;
        }
        for (b2Fixture* f : c->_fixtures) {
            f->Refilter();
        }
        // Refilter alone finds newly allowed pairs one step late.
        Nudge(*c->_body);
    }
}

bool PhysicsWorld2D::ShouldCollide(const b2Fixture& a, const b2Fixture& b) const {
    if (_project == nullptr) {
        return true;
    }
    const Collider2D* ca = ColliderOf(a);
    const Collider2D* cb = ColliderOf(b);
    return _project->Collides(ca->GetGameObject().Layer(), cb->GetGameObject().Layer());
}

void PhysicsWorld2D::OnContact(b2Contact& contact, bool begin) {
    const b2Fixture& a = *contact.GetFixtureA();
    const b2Fixture& b = *contact.GetFixtureB();
    if (!a.IsSensor() && !b.IsSensor()) {
        return;
    }
    Collider2D* ca = ColliderOf(a);
    Collider2D* cb = ColliderOf(b);
    const auto key = std::minmax<const Collider2D*>(ca, cb);
    if (begin) {
        if (++_touching[key] == 1) {
            _queue.push_back({true, ca, cb});
        }
        return;
    }
    const auto it = _touching.find(key);
    if (it != _touching.end() && --it->second == 0) {
        _touching.erase(it);
        _queue.push_back({false, ca, cb});
    }
}

// ---------------------------------------------------------------------------------------------------
// The step

void PhysicsWorld2D::Follow(const Transform& transform, Rigidbody2D* body, Collider2D* watched) {
    Followers& f = _followers[&transform];
    if (body != nullptr) {
        f.body = body;
    }
    if (watched != nullptr) {
        f.watched.push_back(watched);
    }
}

void PhysicsWorld2D::Unfollow(const Transform& transform, Rigidbody2D* body, Collider2D* watched) {
    const auto it = _followers.find(&transform);
    if (it == _followers.end()) {
        return;
    }
    if (body != nullptr && it->second.body == body) {
        it->second.body = nullptr;
    }
    if (watched != nullptr) {
        EraseOne(it->second.watched, watched);
    }
    if (it->second.body == nullptr && it->second.watched.empty()) {
        _followers.erase(it);
    }
}

void PhysicsWorld2D::PushTransforms() {
    std::vector<Transform*>& moved = _push.moved;
    _scene.TakeMovedTransforms(Scene::MovedReader::Physics, moved);
    if (moved.empty() || _followers.empty()) {
        return;
    }
    // Everything below a moved transform moved with it; what is found is served in the order the
    // bodies and the watched colliders were made, as a walk over all of them would.
    ++_visit;
    std::vector<Rigidbody2D*>& bodies = _push.bodies;
    std::vector<Collider2D*>& watched = _push.watched;
    std::vector<const Transform*>& stack = _push.stack;
    bodies.clear();
    watched.clear();
    stack.clear();
    for (const Transform* root : moved) {
        if (root->GetGameObject().IsDestroyed()) {
            continue;
        }
        stack.push_back(root);
        while (!stack.empty()) {
            const Transform* t = stack.back();
            stack.pop_back();
            if (const auto it = _followers.find(t); it != _followers.end()) {
                if (Rigidbody2D* rb = it->second.body; rb != nullptr && rb->_visited != _visit) {
                    rb->_visited = _visit;
                    bodies.push_back(rb);
                }
                for (Collider2D* c : it->second.watched) {
                    if (c->_visited != _visit) {
                        c->_visited = _visit;
                        watched.push_back(c);
                    }
                }
            }
            for (const Transform* child : t->Children()) {
                stack.push_back(child);
            }
        }
    }
    const auto bySerial = [](const auto* a, const auto* b) { return a->_serial < b->_serial; };
    std::sort(bodies.begin(), bodies.end(), bySerial);
    std::sort(watched.begin(), watched.end(), bySerial);
    for (Rigidbody2D* rb : bodies) {
        PushBody(*rb);
    }
    for (Collider2D* c : watched) {
        PushWatched(*c);
    }
}

void PhysicsWorld2D::PushBody(Rigidbody2D& rb) {
    Transform& t = rb.GetTransform();
    const uint64_t version = t.Version();
    if (version == rb._syncedVersion) {
        return;
    }
    rb._syncedVersion = version;
    rb.Stir();
    const Vector3 p = t.Position();
    b2Body& body = *rb._body;
    body.SetTransform({p.x, p.y}, t.Rotation() * Mathf::Deg2Rad);
    // A body moved only by its transform would otherwise doze off and stop reporting.
    if (body.GetType() != b2_staticBody) {
        body.SetAwake(true);
    }
    rb._syncedX = body.GetPosition().x;
    rb._syncedY = body.GetPosition().y;
    rb._syncedZ = p.z;
    rb._syncedAngle = body.GetAngle();
    const Vector3 scale = t.LossyScale();
    if (!(scale == rb._syncedScale)) {
        rb._syncedScale = scale;
        for (Collider2D* c : rb._colliders) {
            Queue(*c);
        }
    }
}

void PhysicsWorld2D::PushWatched(Collider2D& collider) {
    Collider2D* c = &collider;
    Transform& t = c->GetTransform();
    if (Rigidbody2D* rb = c->_rigidbody) {
        // Moves of the body's object and above cancel out: only moves below it reshape.
        if (t.Version() - rb->GetTransform().Version() != c->_seenVersion) {
            Queue(*c);
        }
        return;
    }
    const uint64_t version = t.Version();
    if (version == c->_seenVersion) {
        return;
    }
    c->_seenVersion = version;
    if (!(t.LossyScale() == c->_builtScale) || c->AttachedRigidbody() != nullptr) {
        Queue(*c);
    } else {
        const Vector3 p = t.Position();
        c->_body->SetTransform({p.x, p.y}, t.Rotation() * Mathf::Deg2Rad);
    }
}

void PhysicsWorld2D::BuildPending() {
    // Building may make a body, which may queue more colliders: loop until none is left.
    while (!_pending.empty()) {
        std::vector<Collider2D*> batch;
        batch.swap(_pending);
        for (Collider2D* c : batch) {
            c->_pending = false;
        }
        for (Collider2D* c : batch) {
            if (c->IsAwake() && c->IsActiveAndEnabled()) {
                Build(*c);
            }
        }
    }
}

void PhysicsWorld2D::PullPoses() {
    if (_movingStale) {
        _movingStale = false;
        _moving.clear();
        for (Rigidbody2D* rb : _bodies) {
            if (rb->_body->GetType() != b2_staticBody && rb->_body->IsEnabled() && !rb->_dozing) {
                _moving.push_back(rb);
            }
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < _moving.size(); ++i) {
        Rigidbody2D* rb = _moving[i];
        const b2Body& body = *rb->_body;
        // Asleep since the last pull, it has not moved: only our own pushes move a sleeping body,
        // and they wake it. One that fell asleep in this step may still have moved in it.
        const bool asleep = !body.IsAwake();
        if (asleep && rb->_pulledAsleep) {
            bool triggersOnly = true;
            for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext()) {
                triggersOnly = triggersOnly && f->IsSensor();
            }
            rb->_dozing = triggersOnly;
            if (!triggersOnly) {
                _moving[kept++] = rb;
            }
            continue;
        }
        _moving[kept++] = rb;
        rb->_pulledAsleep = asleep;
        const b2Vec2& p = body.GetPosition();
        const float angle = body.GetAngle();
        if (p.x == rb->_syncedX && p.y == rb->_syncedY && angle == rb->_syncedAngle) {
            continue;
        }
        rb->_syncedX = p.x;
        rb->_syncedY = p.y;
        rb->_syncedAngle = angle;
        Transform& t = rb->GetTransform();
        t.SetPositionAndRotation({p.x, p.y, rb->_syncedZ}, angle * Mathf::Rad2Deg);
        rb->_syncedVersion = t.Version();
    }
    _moving.resize(kept);
}

void PhysicsWorld2D::Deliver() {
    _inDelivery = true;
    _delivering.swap(_queue);
    struct Done {
        PhysicsWorld2D& w;
        ~Done() {
            // Under the rethrow policy a throwing handler drops the rest of the batch.
            w._delivering.clear();
            w._inDelivery = false;
        }
    } done{*this};
    for (size_t i = 0; i < _delivering.size(); ++i) {
        DeliverSide(i, true);
        DeliverSide(i, false);
    }
}

void PhysicsWorld2D::DeliverSide(size_t index, bool sideA) {
    // Re-read after every call: a handler may destroy either collider.
    auto sides = [this, index, sideA]() -> std::pair<Collider2D*, Collider2D*> {
        const Notification& n = _delivering[index];
        if (n.a == nullptr || n.b == nullptr) {
            return {nullptr, nullptr};
        }
        return sideA ? std::pair{n.a, n.b} : std::pair{n.b, n.a};
    };
    auto send = [this, index](GameObject& object, Collider2D& other) {
        if (_delivering[index].enter) {
            ComponentHooks::TriggerEnter(object, other);
        } else {
            ComponentHooks::TriggerExit(object, other);
        }
    };
    auto [self, other] = sides();
    if (self == nullptr) {
        return;
    }
    GameObject& object = self->GetGameObject();
    send(object, *other);
    std::tie(self, other) = sides();
    if (self == nullptr) {
        return;
    }
    Rigidbody2D* rb = self->AttachedRigidbody();
    if (rb != nullptr && &rb->GetGameObject() != &object) {
        send(rb->GetGameObject(), *other);
    }
}

} // namespace Platform
