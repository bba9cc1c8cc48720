#include "authoring/ChangeSpritesLayer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::EditorHelper {

void ChangeSpritesLayer::Declare(Platform::ComponentDeclaration<ChangeSpritesLayer>& d) {
    d.Field("_do", &ChangeSpritesLayer::_do);
    d.Field("_layer", &ChangeSpritesLayer::_layer);
}

void ChangeSpritesLayer::OnValidate() {
    if (GetScene().IsLive() || !_do) {
        return;
    }
    for (Platform::SpriteRenderer* renderer : GetGameObject().GetComponentsInChildren<Platform::SpriteRenderer>()) {
        renderer->SetSortingOrder(_layer);
    }
}

} // namespace Quillmere::EditorHelper
