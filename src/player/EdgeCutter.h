#pragma once

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class Collider2D;
} // namespace Platform

namespace Quillmere::MainMenu::Gameplay {

// Switches a cutter collider on while a collider of the given layers is inside this object's
// trigger, off when one leaves. It keeps no count: the first to leave switches it off.
class EdgeCutter final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<EdgeCutter>& d);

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
