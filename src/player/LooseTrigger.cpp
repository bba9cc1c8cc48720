#include "player/LooseTrigger.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere {

void LooseTrigger::Declare(Platform::ComponentDeclaration<LooseTrigger>& d) {
    d.Field("_layer", &LooseTrigger::_layer);
    d.Requires<Platform::Collider2D>().Requires<Platform::Rigidbody2D>();
}

void LooseTrigger::Start() {
    _collider = GetGameObject().GetComponent<Platform::Collider2D>();
    _collider->SetIsTrigger(true);
    // The piece stays where it was placed.
    GetGameObject().GetComponent<Platform::Rigidbody2D>()->SetGravityScale(0);
}

void LooseTrigger::OnChangedLeg() {
    if (_collider->IsTouchingLayers(_layer)) {
        _triggered.Raise();
    }
}

} // namespace Quillmere
