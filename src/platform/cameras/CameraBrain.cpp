/*
 * Moves the camera on its own object to the live virtual camera's position and size. CameraSystem
 * calls Step in each camera stage with its chosen shot; Step cuts, blends or tracks, and writes
 * the result through Apply. Forget drops the pointer to a shot being removed, so Step never reads
 * a destroyed one.
 */
#include "platform/cameras/CameraBrain.h"

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void CameraBrain::Declare(ComponentDeclaration<CameraBrain>& d) {
    d.Field("_defaultBlend", &CameraBrain::_defaultBlend);
}

void CameraBrain::Awake() {
    GetScene().Extension<CameraSystem>().Add(*this);
}

void CameraBrain::OnDestroy() {
    if (auto* system = GetScene().FindExtension<CameraSystem>()) {
        system->Remove(*this);
    }
}

void CameraBrain::Forget(VirtualCamera& gone) {
    if (_live == &gone) {
        // The next shot blends from wherever the camera was left.
        _live = nullptr;
        _blending = false;
    }
}

CameraBrain::Pose CameraBrain::Current() const {
    const Camera* camera = GetGameObject().GetComponent<Camera>();
    return {GetTransform().Position(), camera != nullptr ? camera->OrthographicSize() : 0};
}

// Without a Camera on the object only the position moves; Current then reports a size of 0.
void CameraBrain::Apply(const Pose& pose) {
    GetTransform().SetPosition(pose.position);
    if (Camera* camera = GetGameObject().GetComponent<Camera>()) {
        camera->SetOrthographicSize(pose.size);
    }
}

void CameraBrain::Step(VirtualCamera* live, double now) {
    if (live != _live) {
        // The very first shot is a cut. _hadLive never goes back to false, so a shot that follows
        // a gap with none still blends.
        _blending = live != nullptr && _hadLive && _defaultBlend > 0;
        if (_blending) {
            // Reads the camera's actual pose, so a change in the middle of a blend carries on from
            // there without a jump.
            _from = Current();
            _blendStart = now;
        }
        _hadLive = _hadLive || live != nullptr;
        _live = live;
    }
    // With no live shot the camera stays where it was left.
    if (_live == nullptr) {
        return;
    }
    const Pose target{_live->GetTransform().Position(), _live->OrthographicSize()};
    if (_blending) {
        const double elapsed = now - _blendStart;
        // Ends as a timed wait does: on time despite float sums, and then exactly on the shot.
        if (elapsed + WaitTolerance < _defaultBlend) {
            // Half a second into a 2 second blend t is 0.25, so a size going from 5 to 9 is 6.
            const auto t = static_cast<float>(elapsed / _defaultBlend);
            Apply(
                {Vector3::Lerp(_from.position, target.position, t), Mathf::Lerp(_from.size, target.size, t)});
            return;
        }
        _blending = false;
    }
    Apply(target);
}

} // namespace Platform
