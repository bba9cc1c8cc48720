#include "authoring/ChangeAllSprites.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::EditorHelper {

void ChangeAllSprites::Declare(Platform::ComponentDeclaration<ChangeAllSprites>& d) {
    d.Field("_sprite", &ChangeAllSprites::_sprite);
    d.Field("_do", &ChangeAllSprites::_do);
}

void ChangeAllSprites::OnValidate() {
    if (GetScene().IsLive() || !_do) {
        return;
    }
    for (Platform::SpriteRenderer* renderer : GetGameObject().GetComponentsInChildren<Platform::SpriteRenderer>()) {
        renderer->SetSprite(_sprite);
    }
}

} // namespace Quillmere::EditorHelper
