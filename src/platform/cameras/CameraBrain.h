#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {

class VirtualCamera;

// Drives the camera on its object from the live virtual camera. The first live shot is cut to; when
// the live shot changes, position and orthographic size go linearly from where the camera is to the
// new shot over `_defaultBlend` seconds of the game clock, counted from the frame whose camera stage
// finds the change (towards where the shot is in each frame, so a moving shot is caught), and from
// then on the camera tracks it exactly.
class CameraBrain final : public Component {
public:
    static void Declare(ComponentDeclaration<CameraBrain>& d);

    float DefaultBlend() const { return _defaultBlend; }
    void SetDefaultBlend(float seconds) { _defaultBlend = seconds; }
    // The shot shown or blended to; null before any.
    VirtualCamera* LiveCamera() const { return _live; }
    bool IsBlending() const { return _blending; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class CameraSystem;
    struct Pose {
        Vector3 position;
        float size = 0;
    };
    void Step(VirtualCamera* live, double now);
    void Forget(VirtualCamera& gone);
    Pose Current() const;
    void Apply(const Pose& pose);

    float _defaultBlend = 2;
    VirtualCamera* _live = nullptr;
    bool _hadLive = false;
    bool _blending = false;
    Pose _from;
    double _blendStart = 0;
};

} // namespace Platform
