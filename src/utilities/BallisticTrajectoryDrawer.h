#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

// Draws the throw-shaped arc between two objects as wire spheres, for authoring.
class BallisticTrajectoryDrawer final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<BallisticTrajectoryDrawer>& d);

protected:
    void OnDrawGizmos() override;

private:
    Platform::Ref<Platform::GameObject> _startPoint;
    Platform::Ref<Platform::GameObject> _endPoint;
    float _heightForOtherPoints = 0;
};
