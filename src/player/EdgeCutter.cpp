#include "player/EdgeCutter.h"

#include "platform/physics/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/LayerMaskExtensions.h"

namespace Quillmere::MainMenu::Gameplay {

void EdgeCutter::Declare(Platform::ComponentDeclaration<EdgeCutter>& d) {
    d.Field("_layer", &EdgeCutter::_layer);
    d.Field("_collider", &EdgeCutter::_collider);
}

void EdgeCutter::OnTriggerEnter2D(Platform::Collider2D& other) {
    if (Core::Layers::LayerEquals(_layer, other)) {
        EnableCutter();
    }
}

void EdgeCutter::OnTriggerExit2D(Platform::Collider2D& other) {
    if (Core::Layers::LayerEquals(_layer, other)) {
        DisableCutter();
    }
}

void EdgeCutter::EnableCutter() { _collider->SetEnabled(true); }
void EdgeCutter::DisableCutter() { _collider->SetEnabled(false); }

} // namespace Quillmere::MainMenu::Gameplay
