#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Layers.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class Collider2D;
} // namespace Platform

namespace Quillmere {

// One border piece around the face. Asked after each tap whether a barber stands on it.
class LooseTrigger final : public Platform::Component {
public:
    Platform::EventView<> Triggered() { return _triggered; }
    // Raises Triggered when the piece's collider touches a collider of the layers, as of the last step.
    void OnChangedLeg();

    Platform::LayerMask Layer() const { return _layer; }
    // Written by the borders when their settings are edited.
    void SetLayer(Platform::LayerMask layer) { _layer = layer; }

    static void Declare(Platform::ComponentDeclaration<LooseTrigger>& d);

protected:
    void Start() override;

private:
    Platform::Collider2D* _collider = nullptr;
    Platform::Event<> _triggered;
    Platform::LayerMask _layer;
};

} // namespace Quillmere
