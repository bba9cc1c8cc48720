#include "authoring/ChangeSpriteRendererToImage.h"

#include "authoring/ToolNotes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"

namespace Quillmere::EditorHelper {

void ChangeSpriteRendererToImage::Declare(Platform::ComponentDeclaration<ChangeSpriteRendererToImage>& d) {
    d.Field("_change", &ChangeSpriteRendererToImage::_change);
}

void ChangeSpriteRendererToImage::OnValidate() {
    if (GetScene().IsLive() || !_change) {
        return;
    }
    _change = false;
    auto* renderer = GetGameObject().GetComponent<Platform::SpriteRenderer>();
    if (renderer == nullptr) {
        ToolNotes::Warn(*this, "Sprite renderer not found");
        return;
    }
    const Platform::Sprite* sprite = renderer->Sprite();
    auto* image = GetGameObject().GetComponent<Platform::Image>();
    if (image == nullptr) {
        image = &GetGameObject().AddComponent<Platform::Image>();
    }
    image->SetSprite(sprite);
    GetScene().DestroyImmediate(*renderer);
}

} // namespace Quillmere::EditorHelper
