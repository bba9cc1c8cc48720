#include "platform/ui/Button.h"

#include "platform/core/Scene.h"
#include "platform/scene/ComponentEventCodec.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiSystem.h"

namespace Platform {

void Button::Declare(ComponentDeclaration<Button>& d) {
    d.Field("_interactable", &Button::_interactable);
    d.Field("_onClick", &Button::_onClick);
}

void Button::SetInteractable(bool value) {
    _interactable = value;
    if (!value) {
        Forget();
    }
}

void Button::Awake() {
    GetScene().Extension<UiSystem>();
}

void Button::OnDisable() {
    Forget();
}

void Button::OnDestroy() {
    Forget();
}

void Button::Forget() {
    if (auto* ui = GetScene().FindExtension<UiSystem>()) {
        ui->Forget(*this);
    }
}

} // namespace Platform
