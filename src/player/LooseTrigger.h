#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Layers.h"
#include "platform/scene/ComponentRegistry.h"

#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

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

    static void Declare(Platform::ComponentDeclaration<LooseTrigger>& d) {
        d.Field("_layer", &LooseTrigger::_layer);
        d.Requires<Platform::Collider2D>().Requires<Platform::Rigidbody2D>();
    }

protected:
    void Start() override;

private:
    Platform::Collider2D* _collider = nullptr;
    Platform::Event<> _triggered;
    Platform::LayerMask _layer;
};

} // namespace Quillmere
