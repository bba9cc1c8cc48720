/*
 * Gathers the hairs below a monster's object while editing and gives them a common cutting layer.
 * Validation fills the list on request, insists that it was filled at some time, then stamps the
 * layer; in a live scene it does nothing.
 */
#include "goal/HairsCollection.h"

#include "authoring/ToolError.h"
#include "goal/Shavable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::EditorHelper {

const std::vector<Platform::Ref<Shavable>>& HairsCollection::Hairs() const {
    // Static because a reference is returned; begin and end also need to come from the same
    // vector.
    static const std::vector<Platform::Ref<Shavable>> none;
    return _hairs ? *_hairs : none;
}

void HairsCollection::Declare(Platform::ComponentDeclaration<HairsCollection>& d) {
    d.Field("_hairs", &HairsCollection::_hairs).Optional();
    d.Field("_fillIn", &HairsCollection::_fillIn);
    d.Field("_layer", &HairsCollection::_layer);
}

void HairsCollection::OnValidate() {
    if (GetScene().IsLive()) {
        return;
    }
    if (_fillIn) {
        std::vector<Platform::Ref<Shavable>> hairs;
        const Platform::GameObject* last = nullptr;
        for (Shavable* hair : GetGameObject().GetComponentsInChildren<Shavable>()) {
            // One object's components come together in hierarchy order: only its first hair counts.
            if (&hair->GetGameObject() != last) {
                hairs.emplace_back(hair);
                last = &hair->GetGameObject();
            }
        }
        // Assigned even when nothing was found, so an empty result still counts as filled and
        // passes the check below.
        _hairs = std::move(hairs);
        _fillIn = false;
    }
    if (NotOperational()) {
        throw ToolError(GetGameObject(), "HairsCollection: _hairs was never filled (set _fillIn once first)");
    }
    for (const auto& hair : *_hairs) {
        // An entry whose hair no longer resolves is skipped.
        if (Shavable* h = hair.Get()) {
            h->SetLayer(_layer);
        }
    }
}

} // namespace Quillmere::EditorHelper
