#pragma once

#include "platform/core/Event.h"
#include "platform/core/Extension.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;
class b2Contact;

namespace Platform {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Scene;
class Transform;
struct Project;

// The physics world of one scene (scene.Extension<PhysicsWorld2D>()), made when the first body or
// collider wakes. It hooks into the engine's PhysicsStep stage and, while its scene is the active
// one, runs each fixed step in this order:
//   1. transforms that moved since the last step move their bodies (and wake them); only what lies
//      below a moved transform is looked at, so resting, hidden and disabled bodies cost nothing;
//   2. fixtures of colliders enabled or changed since then are made;
//   3. the world steps by the fixed delta (8 velocity and 3 position iterations);
//   4. dynamic and moving kinematic bodies write their pose back to their transforms (only enabled,
//      awake ones can have moved);
//   5. trigger enters and exits are delivered, in the order the world reported them.
// Exits caused outside a step (a collider disabled, a body taken out) join the same queue and are
// delivered after the next step, never at once. A notification whose collider has been destroyed
// by then is dropped for both sides.
//
// Each side of a notification goes to the components of the collider's object, then to those of
// its body's object when that is another one; the collider reported first by the world is served
// first. A pair of colliders enters once and exits once, however many fixtures (triangles of a
// concave polygon, segments of a chain) touch. No game code runs inside the world's own callbacks.
//
// Layers filter contacts by the project's collision matrix through a contact filter (Box2D's own
// filter bits are 16 wide, layers go to 31); a layer change refilters that object's colliders, and
// the pairs it ends or allows are reported at the next step.
class PhysicsWorld2D final : public Extension {
public:
    explicit PhysicsWorld2D(Scene& scene);
    ~PhysicsWorld2D() override;
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    Scene& GetScene() const { return _scene; }
    Vector2 Gravity() const;
    void SetGravity(Vector2 gravity);

    // One fixed step as above. The engine's hook calls it; tools and benchmarks may call it directly.
    void Step(float deltaTime);

    // The colliders whose outline holds the world point, triggers included, each once, in no set
    // order. Moves and changes since the last step are taken in first, as the next step would, so a
    // collider is found where its transform is now. Edges and chains hold no point; a body that is
    // not simulated holds none either.
    std::vector<Collider2D*> OverlapPoint(Vector2 point);

    int BodyCount() const;
    int ContactCount() const;
    // The Box2D world itself, for benchmarks that mirror it into a bare world of the same bodies.
    // Game code cannot reach it (it never includes Box2D); nothing here may change it.
    const b2World& NativeWorld() const { return *_world; }
    // Notifications waiting for the end of the next step.
    size_t QueuedNotifications() const { return _queue.size(); }

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    class Listener;

    struct Notification {
        bool enter = false;
        Collider2D* a = nullptr; // null once destroyed
        Collider2D* b = nullptr;
    };

    // Bodies.
    b2Body* CreateBody(Rigidbody2D& body);
    void DestroyBody(Rigidbody2D& body);
    // Colliders.
    void Queue(Collider2D& collider);
    void Detach(Collider2D& collider);
    void Forget(Collider2D& collider);
    void Build(Collider2D& collider);
    // Re-queues the colliders below `from` that now belong to another body.
    void Reattach(GameObject& from);
    void Refilter(GameObject& object);
    // Makes the world look for new pairs before its next collision pass.
    static void Nudge(b2Body& body);
    // Ends the body's contacts now (exits queued) when the type differs; false when it did not.
    static bool ChangeType(b2Body& body, BodyType type);

    // A body's type or enabled flag changed, or a body came or went: the list of bodies that the
    // world can move is made again before the next pull.
    void BodiesChanged() { _movingStale = true; }
    void PushTransforms();
    void PushBody(Rigidbody2D& rb);
    void PushWatched(Collider2D& collider);
    // Where the bodies and the watched colliders below moved transforms are looked up.
    void Follow(const Transform& transform, Rigidbody2D* body, Collider2D* watched);
    void Unfollow(const Transform& transform, Rigidbody2D* body, Collider2D* watched);
    void BuildPending();
    void PullPoses();
    void Deliver();
    void DeliverSide(size_t index, bool sideA);

    void OnContact(b2Contact& contact, bool begin);
    bool ShouldCollide(const b2Fixture& a, const b2Fixture& b) const;

    Scene& _scene;
    const Project* _project = nullptr;
    std::unique_ptr<b2World> _world;
    std::unique_ptr<Listener> _listener;
    std::vector<Rigidbody2D*> _bodies;
    // Of those, the ones not static and enabled, in the same order: the only ones a step can move.
    std::vector<Rigidbody2D*> _moving;
    bool _movingStale = false;
    struct Followers {
        Rigidbody2D* body = nullptr;
        std::vector<Collider2D*> watched;
    };
    std::unordered_map<const Transform*, Followers> _followers;
    // What PushTransforms works in, kept from step to step so that a step allocates nothing.
    struct PushBuffers {
        std::vector<Transform*> moved;
        std::vector<Rigidbody2D*> bodies;
        std::vector<Collider2D*> watched;
        std::vector<const Transform*> stack;
    } _push;
    uint64_t _nextSerial = 1;
    uint64_t _visit = 0;
    // Colliders with fixtures that must watch their own transform: below their body's object, or
    // on a static body of their own.
    std::vector<Collider2D*> _watched;
    std::vector<Collider2D*> _pending;
    // Touching fixture pairs per collider pair: a collider of many fixtures enters once, exits once.
    std::map<std::pair<const Collider2D*, const Collider2D*>, int> _touching;
    std::vector<Notification> _queue;
    std::vector<Notification> _delivering;
    Subscription _stepHook;
    Subscription _layerChanged;
    bool _inDelivery = false;
};

} // namespace Platform
