#pragma once

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/scene/ComponentRegistry.h"

#include "platform/physics/Collider2D.h"

namespace Quillmere::MainMenu::Gameplay {

// Switches a cutter collider on while a collider of the given layers is inside this object's
// trigger, off when one leaves. It keeps no count: the first to leave switches it off.
class EdgeCutter final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<EdgeCutter>& d) {
        d.Field("_layer", &EdgeCutter::_layer);
        d.Field("_collider", &EdgeCutter::_collider);
    }

protected:
    void Start() override { DisableCutter(); }
    void OnTriggerEnter2D(Platform::Collider2D& other) override;
    void OnTriggerExit2D(Platform::Collider2D& other) override;

private:
    void EnableCutter();
    void DisableCutter();

    Platform::LayerMask _layer;
    Platform::Ref<Platform::Collider2D> _collider;
};

} // namespace Quillmere::MainMenu::Gameplay
