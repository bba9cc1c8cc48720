#include "platform/cameras/VirtualCamera.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Platform {

namespace {

// A negative time, dead zone or bounds size has no meaning: refuse the file rather than guess.
void CheckFollow(const Json& settings, const ObjectDesc&, ValidationContext& ctx) {
    const auto number = [&](const char* key, size_t index) -> double {
        const auto it = settings.find(key);
        if (it == settings.end()) {
            return 0;
        }
        if (it->is_number()) {
            return it->get<double>();
        }
        if (it->is_array() && it->size() > index && (*it)[index].is_number()) {
            return (*it)[index].get<double>();
        }
        return 0; // the field's own check names a wrong type
    };
    if (number("_damping", 0) < 0) {
        ctx.Error("\"_damping\" must not be negative (seconds; 0 follows without damping)");
    }
    if (number("_deadZone", 0) < 0 || number("_deadZone", 1) < 0) {
        ctx.Error("\"_deadZone\" must not be negative (half width and half height, world units)");
    }
    if (number("_boundsSize", 0) < 0 || number("_boundsSize", 1) < 0) {
        ctx.Error("\"_boundsSize\" must not be negative (width and height, world units; 0 for no bounds)");
    }
}

// One axis of a critically damped spring towards `aim`, exactly over `dt`.
void Spring(float& x, float& v, float aim, float omega, float dt) {
    const float e = x - aim;
    const float k = v + omega * e;
    const float decay = std::exp(-omega * dt);
    x = aim + (e + k * dt) * decay;
    v = (v - omega * k * dt) * decay;
}

// The aim dragged along so that `want` is at most `zone` from it.
float Drag(float aim, float want, float zone) {
    if (want > aim + zone) {
        return want - zone;
    }
    if (want < aim - zone) {
        return want + zone;
    }
    return aim;
}

} // namespace

void VirtualCamera::Declare(ComponentDeclaration<VirtualCamera>& d) {
    d.Field("_priority", &VirtualCamera::_priority);
    d.Field("_follow", &VirtualCamera::_follow);
    d.Optional();
    d.Field("_orthographicSize", &VirtualCamera::_orthographicSize);
    d.Field("_followOffset", &VirtualCamera::_followOffset);
    d.Field("_damping", &VirtualCamera::_damping);
    d.Field("_deadZone", &VirtualCamera::_deadZone);
    d.Field("_boundsCenter", &VirtualCamera::_boundsCenter);
    d.Field("_boundsSize", &VirtualCamera::_boundsSize);
    d.Check(&CheckFollow);
}

void VirtualCamera::SetPriority(int32_t priority) {
    // Setting the same priority again takes no new stamp, so it does not win a tie.
    if (priority == _priority) {
        return;
    }
    _priority = priority;
    _stamp = GetScene().Extension<CameraSystem>().NextStamp();
}

Bounds2D VirtualCamera::FollowBounds() const {
    const Vector2 half = _boundsSize * 0.5f;
    return {_boundsCenter - half, _boundsCenter + half};
}

void VirtualCamera::SetFollowBounds(Vector2 center, Vector2 size) {
    _boundsCenter = center;
    _boundsSize = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
}

void VirtualCamera::Awake() {
    GetScene().Extension<CameraSystem>().Add(*this);
}

void VirtualCamera::OnEnable() {
    // Each enabling takes the newest stamp, which puts this shot ahead of others of equal
    // priority.
    _stamp = GetScene().Extension<CameraSystem>().NextStamp();
}

void VirtualCamera::OnDestroy() {
    if (auto* system = GetScene().FindExtension<CameraSystem>()) {
        system->Remove(*this);
    }
}

Vector2 VirtualCamera::KeepInBounds(Vector2 centre, Vector2 viewHalf) const {
    if (!(_boundsSize.x > 0 && _boundsSize.y > 0)) {
        return centre;
    }
    const Bounds2D b = FollowBounds();
    const auto axis = [](float c, float lo, float hi, float half) {
        // A view wider than the bounds shows as much past each side.
        return hi - lo <= 2 * half ? (lo + hi) * 0.5f : std::clamp(c, lo + half, hi - half);
    };
    return {axis(centre.x, b.min.x, b.max.x, viewHalf.x), axis(centre.y, b.min.y, b.max.y, viewHalf.y)};
}

void VirtualCamera::UpdateFollow(float deltaTime, Vector2 viewHalf) {
    if (_follow == nullptr) {
        // Left where it is, at rest: a later target starts the spring from here.
        _tracking = false;
        _velocity = {0, 0};
        return;
    }
    Transform& own = GetTransform();
    const Vector3 want = _follow->Position() + _followOffset;
    if (!_tracking) {
        _tracking = true;
        _aim = own.Position().XY();
        _velocity = {0, 0};
    }
    _aim = {Drag(_aim.x, want.x, std::max(0.0f, _deadZone.x)), Drag(_aim.y, want.y, std::max(0.0f, _deadZone.y))};
    _aim = KeepInBounds(_aim, viewHalf);
    Vector2 at = _aim;
    if (_damping > 0) {
        at = own.Position().XY();
        const float omega = 2.0f / _damping;
        const float dt = std::max(0.0f, deltaTime);
        Spring(at.x, _velocity.x, _aim.x, omega, dt);
        Spring(at.y, _velocity.y, _aim.y, omega, dt);
        // A spring thrown at the aim may run past it; the bounds still hold, and the spring stops there.
        const Vector2 kept = KeepInBounds(at, viewHalf);
        if (kept.x != at.x) {
            _velocity.x = 0;
        }
        if (kept.y != at.y) {
            _velocity.y = 0;
        }
        at = kept;
    } else {
        _velocity = {0, 0};
    }
    own.SetPosition({at.x, at.y, want.z});
}

} // namespace Platform
