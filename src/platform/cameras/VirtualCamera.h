#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>

namespace Platform {

class Transform;

// A shot the main camera can take: a pose (its own transform) and an orthographic size. The camera
// brain shows the live shot (see CameraSystem::ChooseLive).
//
// With a follow target it aims at the target's position plus the offset, every camera stage:
//   - dead zone: the aim is a point the target drags along once it is more than `_deadZone` (half
//     width, half height, world units) away from it on an axis, so small moves of the target leave
//     the shot still;
//   - damping: the shot runs to the aim on a critically damped spring of angular frequency
//     2 / `_damping` (a step is 60 % caught up after `_damping` seconds, 90 % after twice that),
//     worked out exactly for the frame's time so any frame rate gives the same path;
//   - bounds: with a `_boundsSize`, the view (this size on the system's screen, as Camera sees it)
//     never passes the rectangle around `_boundsCenter`; on an axis where the view is the larger, the
//     shot stays at the centre.
// A new target moves the aim from where it is, so the picture never jumps; without a target the shot
// stays where it is. All zero (the defaults) is the plain follow: target + offset in every stage.
class VirtualCamera final : public Component {
public:
    static void Declare(ComponentDeclaration<VirtualCamera>& d);

    int32_t Priority() const { return _priority; }
    // A new value also makes this the most recently changed shot, which wins ties.
    void SetPriority(int32_t priority);
    Transform* Follow() const { return _follow.Get(); }
    void SetFollow(Transform* target) { _follow = target; }
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    Vector3 FollowOffset() const { return _followOffset; }
    void SetFollowOffset(Vector3 offset) { _followOffset = offset; }

    float Damping() const { return _damping; }
    void SetDamping(float seconds) { _damping = seconds; }
    Vector2 DeadZone() const { return _deadZone; }
    void SetDeadZone(Vector2 halfSize) { _deadZone = halfSize; }
    // Zero size: no bounds.
    Bounds2D FollowBounds() const;
    void SetFollowBounds(Vector2 center, Vector2 size);
    // The shot's speed on the spring, world units a second; zero while it follows nothing.
    Vector2 FollowVelocity() const { return _velocity; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class CameraSystem;
    // `viewHalf`: half the view's width and height on the current screen.
    void UpdateFollow(float deltaTime, Vector2 viewHalf);
    Vector2 KeepInBounds(Vector2 centre, Vector2 viewHalf) const;

    int32_t _priority = 10;
    Ref<Transform> _follow;
    float _orthographicSize = 5;
    Vector3 _followOffset{0, 0, -10};
    float _damping = 0;
    Vector2 _deadZone{0, 0};
    Vector2 _boundsCenter{0, 0};
    Vector2 _boundsSize{0, 0};
    uint64_t _stamp = 0;

    // The follow's state: whether it had a target last stage, the aim and the spring's speed.
    bool _tracking = false;
    Vector2 _aim{0, 0};
    Vector2 _velocity{0, 0};
};

} // namespace Platform
