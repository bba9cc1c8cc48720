#include "authoring/DependencyAssigner.h"

#include "authoring/ToolError.h"
#include "goal/Shavable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"

#include <cmath>
#include <limits>

namespace Quillmere::EditorHelper {

void DependencyAssigner::Declare(Platform::ComponentDeclaration<DependencyAssigner>& d) {
    d.Field("_byX", &DependencyAssigner::_byX);
    d.Field("_carry", &DependencyAssigner::_carry);
    d.Field("_dependents", &DependencyAssigner::_dependents);
}

void DependencyAssigner::OnValidate() {
    if (GetScene().IsLive()) {
        return;
    }
    if (!_carry) {
        throw ToolError(GetGameObject(), "DependencyAssigner: _carry is not set");
    }
    if (!_dependents) {
        throw ToolError(GetGameObject(), "DependencyAssigner: _dependents is not set");
    }
    const auto carriers = _carry->GetComponentsInChildren<Shavable>();
    const auto dependents = _dependents->GetComponentsInChildren<Shavable>();
    if (carriers.empty() && !dependents.empty()) {
        throw ToolError(GetGameObject(), "DependencyAssigner: no hair under _carry '" + _carry->Path() + "'");
    }
    const auto along = [this](const Shavable& hair) {
        const Platform::Vector3 p = hair.GetTransform().Position();
        return _byX ? p.x : p.y;
    };
    for (Shavable* dependent : dependents) {
        Shavable* nearest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (Shavable* carrier : carriers) {
            const float distance = std::fabs(along(*carrier) - along(*dependent));
            // Strictly nearer only: of equally near carriers the first stays.
            if (carrier != dependent && distance < best) {
                best = distance;
                nearest = carrier;
            }
        }
        if (nearest != nullptr) {
            dependent->SetDependency(nearest);
        }
    }
}

} // namespace Quillmere::EditorHelper
