/*
 * Describes a shot by its position, size and priority, and moves it along with a target when it
 * has one. It draws nothing itself: CameraSystem compares the priorities and stamps, and calls
 * UpdateFollow before a brain reads the pose.
 */
#include "platform/cameras/VirtualCamera.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void VirtualCamera::Declare(ComponentDeclaration<VirtualCamera>& d) {
    d.Field("_priority", &VirtualCamera::_priority);
    d.Field("_follow", &VirtualCamera::_follow);
    d.Optional();
    d.Field("_orthographicSize", &VirtualCamera::_orthographicSize);
    d.Field("_followOffset", &VirtualCamera::_followOffset);
}

void VirtualCamera::SetPriority(int32_t priority) {
    // Setting the same priority again takes no new stamp, so it does not win a tie.
    if (priority == _priority) {
        return;
    }
    _priority = priority;
    _stamp = GetScene().Extension<CameraSystem>().NextStamp();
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

void VirtualCamera::UpdateFollow() {
    if (_follow != nullptr) {
        GetTransform().SetPosition(_follow->Position() + _followOffset);
    }
}

} // namespace Platform
