#include "platform/ui/Image.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderStage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace Platform {

// An image alone (a dark backdrop) must still catch taps, so it starts the scene's UI system too.
void Image::Declare(ComponentDeclaration<Image>& d) {
    d.Field("_sprite", &Image::_sprite).Optional();
    d.Field("_color", &Image::_color);
    d.Field("_raycastTarget", &Image::_raycastTarget);
}

void Image::Awake() {
    GetScene().Extension<UiSystem>().Add(*this);
    GetScene().Extension<RenderStage>().Add(*this);
}

void Image::OnDestroy() {
    if (auto* ui = GetScene().FindExtension<UiSystem>()) {
        ui->Remove(*this);
    }
    if (auto* stage = GetScene().FindExtension<RenderStage>()) {
        stage->Remove(*this);
    }
}

void Image::EmitScreen(DrawList& out) const {
    const auto* rect = GetGameObject().GetComponent<RectTransform>();
    if (rect == nullptr || _color.a < 0.5f / 255.0f) {
        return;
    }
    const Bounds2D drawn = rect->DrawnRect();
    const Vector2 size = drawn.Size();
    if (!(size.x >= 0.5f && size.y >= 0.5f)) {
        return;
    }
    DrawCommand c;
    c.kind = _sprite != nullptr ? DrawKind::Sprite : DrawKind::FilledRect;
    c.sprite = _sprite;
    c.tint = _color;
    // Screen y runs up from the bottom; the target's runs down from the top.
    c.rect = {drawn.min.x, static_cast<float>(out.height) - drawn.max.y, size.x, size.y};
    c.clip = out.Target();
    out.Add(c, c.rect);
}

} // namespace Platform
