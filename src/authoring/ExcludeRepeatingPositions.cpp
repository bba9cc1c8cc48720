#include "authoring/ExcludeRepeatingPositions.h"

#include "goal/Shavable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"

#include <vector>

namespace Quillmere::EditorHelper {

void ExcludeRepeatingPositions::Declare(Platform::ComponentDeclaration<ExcludeRepeatingPositions>& d) {
    d.Field("_execute", &ExcludeRepeatingPositions::_execute);
}

void ExcludeRepeatingPositions::OnValidate() {
    if (GetScene().IsLive() || !_execute) {
        return;
    }
    _execute = false;
    std::vector<Platform::Ref<Shavable>> hairs;
    for (Shavable* hair : GetGameObject().GetComponentsInChildren<Shavable>()) {
        hairs.emplace_back(hair);
    }
    // Exact equality on purpose: hairs a bit apart were placed so by hand.
    std::vector<Platform::Vector3> taken;
    std::vector<Platform::GameObject*> repeats;
    for (const auto& hair : hairs) {
        const Platform::Vector3 p = hair->GetTransform().Position();
        bool repeated = false;
        for (const auto& t : taken) {
            repeated = repeated || (t.x == p.x && t.y == p.y && t.z == p.z);
        }
        if (repeated) {
            repeats.push_back(&hair->GetGameObject());
        } else {
            taken.push_back(p);
        }
    }
    std::vector<Platform::Ref<Platform::GameObject>> doomed(repeats.begin(), repeats.end());
    for (const auto& object : doomed) {
        // A repeat may sit under another repeat, gone with it already.
        if (Platform::GameObject* o = object.Get()) {
            GetScene().DestroyImmediate(*o);
        }
    }
}

} // namespace Quillmere::EditorHelper
