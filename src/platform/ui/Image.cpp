#include "platform/ui/Image.h"

#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiSystem.h"

namespace Platform {

// An image alone (a dark backdrop) must still catch taps, so it starts the scene's UI system too.
void Image::Declare(ComponentDeclaration<Image>& d) {
    d.Field("_sprite", &Image::_sprite).Optional();
    d.Field("_color", &Image::_color);
    d.Field("_raycastTarget", &Image::_raycastTarget);
}

void Image::Awake() { GetScene().Extension<UiSystem>().Add(*this); }

void Image::OnDestroy() {
    if (auto* ui = GetScene().FindExtension<UiSystem>()) {
        ui->Remove(*this);
    }
}

} // namespace Platform
