#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>

namespace Platform {

class Transform;

// A shot the main camera can take: a pose (its own transform) and an orthographic size. With a
// follow target it moves to the target's position plus the offset in every camera stage; without
// one it stays where it is. The camera brain shows the live shot (see CameraSystem::ChooseLive).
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

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class CameraSystem;
    void UpdateFollow();

    int32_t _priority = 10;
    Ref<Transform> _follow;
    float _orthographicSize = 5;
    Vector3 _followOffset{0, 0, -10};
    uint64_t _stamp = 0;
};

} // namespace Platform
