#include "authoring/ChangeColors.h"

#include "goal/RewardedShavable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::EditorHelper {

void ChangeColors::Declare(Platform::ComponentDeclaration<ChangeColors>& d) { d.Field("_color", &ChangeColors::_color); }

void ChangeColors::OnValidate() {
    if (GetScene().IsLive()) {
        return;
    }
    for (Platform::SpriteRenderer* renderer : GetGameObject().GetComponentsInChildren<Platform::SpriteRenderer>()) {
        // Rewarded pieces are told apart by their own colours.
        if (renderer->GetGameObject().GetComponent<MainMenu::Economy::RewardedShavable>() == nullptr) {
            renderer->SetColor(_color);
        }
    }
}

} // namespace Quillmere::EditorHelper
