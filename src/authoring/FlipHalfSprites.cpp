#include "authoring/FlipHalfSprites.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::EditorHelper {

void FlipHalfSprites::Declare(Platform::ComponentDeclaration<FlipHalfSprites>& d) {
    d.Field("_counter", &FlipHalfSprites::_counter);
    d.Field("_do", &FlipHalfSprites::_do);
}

void FlipHalfSprites::OnValidate() {
    if (GetScene().IsLive() || !_do) {
        return;
    }
    const auto renderers = GetGameObject().GetComponentsInChildren<Platform::SpriteRenderer>();
    const size_t half = renderers.size() / 2;
    // Counted from 1: positions past n / 2, so a single renderer is flipped too.
    for (size_t i = half; i < renderers.size(); ++i) {
        renderers[i]->SetFlipX(true);
    }
}

} // namespace Quillmere::EditorHelper
