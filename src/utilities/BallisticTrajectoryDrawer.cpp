#include "utilities/BallisticTrajectoryDrawer.h"

#include "platform/core/Engine.h"
#include "platform/scene/ComponentRegistry.h"
#include "utilities/BallisticBezierPoint.h"

void BallisticTrajectoryDrawer::Declare(Platform::ComponentDeclaration<BallisticTrajectoryDrawer>& d) {
    d.Field("_startPoint", &BallisticTrajectoryDrawer::_startPoint);
    d.Field("_endPoint", &BallisticTrajectoryDrawer::_endPoint);
    d.Field("_heightForOtherPoints", &BallisticTrajectoryDrawer::_heightForOtherPoints);
}

void BallisticTrajectoryDrawer::OnDrawGizmos() {
    const BallisticBezierPoint arc(_startPoint->GetTransform().Position(), _endPoint->GetTransform().Position(),
                                   _heightForOtherPoints);
    Platform::Gizmos& gizmos = GetEngine().GetGizmos();
    // Stepping by 0.05 in single precision overshoots 1 before reaching it: 20 spheres, t = 0 to 0.95,
    // none on the end point itself.
    for (float t = 0; t <= 1; t += 0.05f) {
        gizmos.DrawWireSphere(arc.GetPoint(t), 0.2f);
    }
}
