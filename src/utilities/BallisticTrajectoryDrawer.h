#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentRegistry.h"

// Draws the throw-shaped arc between two objects as wire spheres, for authoring.
class BallisticTrajectoryDrawer final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<BallisticTrajectoryDrawer>& d) {
        d.Field("_startPoint", &BallisticTrajectoryDrawer::_startPoint);
        d.Field("_endPoint", &BallisticTrajectoryDrawer::_endPoint);
        d.Field("_heightForOtherPoints", &BallisticTrajectoryDrawer::_heightForOtherPoints);
    }

protected:
    void OnDrawGizmos() override;

private:
    Platform::Ref<Platform::GameObject> _startPoint;
    Platform::Ref<Platform::GameObject> _endPoint;
    float _heightForOtherPoints = 0;
};
