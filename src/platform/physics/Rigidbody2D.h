#pragma once

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <vector>

class b2Body;

namespace Platform {

class Collider2D;
class PhysicsWorld2D;

// A body of the scene's physics world. The colliders of this object and of its children that have no
// body of their own are its shapes. The body follows the transform whenever the transform moved since
// the last step; dynamic (and moving kinematic) bodies write their pose back after each step.
//
// The body exists from Awake (or the first call that needs it) until OnDestroy; an inactive object or
// a disabled component takes it out of the simulation, as SetSimulated(false) does.
//
// Box2D makes contacts only where one of the two bodies is dynamic: kinematic and static bodies never
// touch each other, triggers included. A mover that must feel static shapes is a dynamic body with
// gravity scale 0 and SleepMode::NeverSleep, moved by its transform.
class Rigidbody2D final : public Component {
public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    static void Declare(ComponentDeclaration<Rigidbody2D>& d);

    BodyType GetBodyType() const { return _bodyType; }
    void SetBodyType(BodyType type);
    float GravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);
    float Mass() const { return _mass; }
    void SetMass(float mass);
    SleepMode GetSleepMode() const { return _sleepMode; }
    // StartAsleep puts the body to sleep now.
    void SetSleepMode(SleepMode mode);
    bool FreezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool freeze);

    // World units per second.
    Vector2 Velocity() const;
    void SetVelocity(Vector2 velocity);
    // Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    bool Simulated() const { return _simulated; }
    void SetSimulated(bool simulated);

    // Force: applied over the next step (velocity changes by force / mass * step). Impulse: at once.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    // Positive turns counter-clockwise.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool IsSleeping() const;
    void WakeUp();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnValidate() override;

private:
    friend class PhysicsWorld2D;
    friend class Collider2D;

    // Null in a scene that does not run.
    b2Body* EnsureBody();
    void ReleaseBody();
    void ApplyMass();
    void ApplyEnabled();

    BodyType _bodyType = BodyType::Dynamic;
    float _gravityScale = 1;
    float _mass = 1;
    float _linearDrag = 0;
    float _angularDrag = 0.05f;
    SleepMode _sleepMode = SleepMode::StartAwake;
    bool _freezeRotation = false;

    bool _simulated = true;
    PhysicsWorld2D* _world = nullptr;
    b2Body* _body = nullptr;
    // Colliders whose fixtures hang on this body, in attachment order.
    std::vector<Collider2D*> _colliders;
    // Order of making, so that bodies found in any order are still served in the same one.
    uint64_t _serial = 0;
    uint64_t _visited = 0;
    bool _pulledAsleep = false;
    // Asleep with only triggers on it: nothing in the world can wake it (sensors neither wake nor join
    // islands, and there are no joints), so the pull passes it over until one of our own calls on the
    // body stirs it.
    bool _dozing = false;
    void Stir();
    // What the body and the transform agreed on last; a different version means the transform moved.
    uint64_t _syncedVersion = 0;
    Vector3 _syncedScale{1, 1, 1};
    float _syncedX = 0;
    float _syncedY = 0;
    float _syncedZ = 0;
    float _syncedAngle = 0;
};

} // namespace Platform
