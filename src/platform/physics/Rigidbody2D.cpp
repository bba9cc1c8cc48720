#include "platform/physics/Rigidbody2D.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/scene/ComponentRegistry.h"

#include <box2d/box2d.h>

namespace Platform {

Rigidbody2D::~Rigidbody2D() {
    // A body made for a component that never woke has no OnDestroy to remove it.
    ReleaseBody();
}

void Rigidbody2D::Declare(ComponentDeclaration<Rigidbody2D>& d) {
    d.Field("_bodyType", &Rigidbody2D::_bodyType);
    d.Field("_gravityScale", &Rigidbody2D::_gravityScale);
    d.Field("_mass", &Rigidbody2D::_mass);
    d.Field("_linearDrag", &Rigidbody2D::_linearDrag);
    d.Field("_angularDrag", &Rigidbody2D::_angularDrag);
    d.Field("_sleepMode", &Rigidbody2D::_sleepMode);
    d.Field("_freezeRotation", &Rigidbody2D::_freezeRotation);
}

void Rigidbody2D::Stir() {
    if (_dozing) {
        _dozing = false;
        _world->BodiesChanged();
    }
}

// Every call that writes to the body comes through here (or stirs it itself), so that a dozing
// body is pulled again.
b2Body* Rigidbody2D::EnsureBody() {
    if (_body != nullptr) {
        Stir();
        return _body;
    }
    if (IsDestroyed() || !GetScene().IsLive()) {
        return nullptr;
    }
    _world = &GetScene().Extension<PhysicsWorld2D>();
    return _world->CreateBody(*this);
}

void Rigidbody2D::ReleaseBody() {
    if (_world != nullptr && _body != nullptr) {
        _world->DestroyBody(*this);
    }
}

void Rigidbody2D::ApplyMass() {
    if (_body == nullptr || _body->GetType() != b2_dynamicBody) {
        return;
    }
    // Shapes carry density 1: scale what they give to the mass asked for, keeping their centre.
    _body->ResetMassData();
    b2MassData data;
    _body->GetMassData(&data);
    const float factor = data.mass > 0 ? _mass / data.mass : 1.0f;
    data.mass = _mass;
    data.I *= factor;
    _body->SetMassData(&data);
}

void Rigidbody2D::ApplyEnabled() {
    if (_body != nullptr) {
        Stir();
        _body->SetEnabled(_simulated && IsActiveAndEnabled());
        _world->BodiesChanged();
    }
}

void Rigidbody2D::Awake() { EnsureBody(); }
void Rigidbody2D::OnEnable() { ApplyEnabled(); }
void Rigidbody2D::OnDisable() { ApplyEnabled(); }
void Rigidbody2D::OnDestroy() { ReleaseBody(); }

void Rigidbody2D::OnValidate() {
    if (_body == nullptr) {
        return;
    }
    Stir();
    SetBodyType(_bodyType);
    _body->SetGravityScale(_gravityScale);
    _body->SetLinearDamping(_linearDrag);
    _body->SetAngularDamping(_angularDrag);
    _body->SetSleepingAllowed(_sleepMode != SleepMode::NeverSleep);
    _body->SetFixedRotation(_freezeRotation);
    ApplyMass();
}

void Rigidbody2D::SetBodyType(BodyType type) {
    _bodyType = type;
    if (b2Body* body = EnsureBody(); body != nullptr && PhysicsWorld2D::ChangeType(*body, type)) {
        _world->BodiesChanged();
        ApplyMass();
    }
}

void Rigidbody2D::SetGravityScale(float scale) {
    _gravityScale = scale;
    if (b2Body* body = EnsureBody()) {
        body->SetGravityScale(scale);
    }
}

void Rigidbody2D::SetSleepMode(SleepMode mode) {
    _sleepMode = mode;
    if (b2Body* body = EnsureBody()) {
        body->SetSleepingAllowed(mode != SleepMode::NeverSleep);
        if (mode == SleepMode::StartAsleep) {
            body->SetAwake(false);
        }
    }
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    _freezeRotation = freeze;
    if (b2Body* body = EnsureBody()) {
        body->SetFixedRotation(freeze);
        ApplyMass();
    }
}

void Rigidbody2D::SetMass(float mass) {
    _mass = mass;
    ApplyMass();
}

Vector2 Rigidbody2D::Velocity() const {
    if (_body == nullptr) {
        return {};
    }
    const b2Vec2& v = _body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    if (b2Body* body = EnsureBody()) {
        body->SetLinearVelocity({velocity.x, velocity.y});
    }
}

float Rigidbody2D::AngularVelocity() const {
    return _body != nullptr ? _body->GetAngularVelocity() * Mathf::Rad2Deg : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (b2Body* body = EnsureBody()) {
        body->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
    }
}

void Rigidbody2D::SetSimulated(bool simulated) {
    _simulated = simulated;
    ApplyEnabled();
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    b2Body* body = EnsureBody();
    if (body == nullptr) {
        return;
    }
    if (mode == ForceMode2D::Force) {
        body->ApplyForceToCenter({force.x, force.y}, true);
    } else {
        body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    b2Body* body = EnsureBody();
    if (body == nullptr) {
        return;
    }
    if (mode == ForceMode2D::Force) {
        body->ApplyTorque(torque, true);
    } else {
        body->ApplyAngularImpulse(torque, true);
    }
}

bool Rigidbody2D::IsSleeping() const { return _body != nullptr && !_body->IsAwake(); }

void Rigidbody2D::WakeUp() {
    if (_body != nullptr) {
        Stir();
        _body->SetAwake(true);
    }
}

} // namespace Platform
