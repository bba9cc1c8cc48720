/*
 * Moves a bottle with the pointer during a drag and announces its colour when the drag ends in the
 * drop zone. Pointer callbacks drive the position and `_started`, while trigger callbacks keep
 * `_inDropZone` on their own, and OnEndDrag brings the two together.
 */
#include "perfume/DraggablePerfume.h"

#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/scene/ComponentRegistry.h"

#include "effects/ClickFX.h"
#include "player/LayerMaskExtensions.h"

namespace Quillmere::MainMenu {

void DraggablePerfume::Declare(Platform::ComponentDeclaration<DraggablePerfume>& d) {
    d.Field("_color", &DraggablePerfume::_color);
    d.Field("_dropTrigger", &DraggablePerfume::_dropTrigger);
    d.Requires<Platform::BoxCollider2D>();
}

void DraggablePerfume::Construct(Platform::Ref<ClickFX> click) { _click = click; }

void DraggablePerfume::OnBeginDrag(const Platform::PointerEventData& /*data*/) {
    // Construct must have supplied the click by now, since it is used before the drag is marked as
    // started.
    _click->Play();
    _startPoint = GetTransform().Position();
    _started = true;
}

void DraggablePerfume::OnDrag(const Platform::PointerEventData& /*data*/) {
    if (!_started) {
        return;
    }
    // The pointer as it is now, not as the notification carried it: the two differ when a frame saw
    // several moves.
    const Platform::Camera* camera = Platform::Camera::Main(GetScene());
    // Without a main camera the bottle stays where it is, but the drag goes on and can still end
    // normally.
    if (camera == nullptr) {
        return;
    }
    const Platform::Vector2 pointer = GetEngine().Extension<Platform::Input>().MousePosition();
    GetTransform().SetPosition(camera->ScreenToWorldPoint({pointer.x, pointer.y, DragDepth}));
}

void DraggablePerfume::OnEndDrag(const Platform::PointerEventData& /*data*/) {
    if (_inDropZone) {
        // Handlers run while `_started` is still true, so Dragging() reports true inside them.
        _droppedInZone.Raise(_color);
    }
    ReturnToStartPoint();
    _started = false;
}

void DraggablePerfume::OnTriggerEnter2D(Platform::Collider2D& other) {
    // Colliders on other layers leave the flag as it was.
    if (Core::Layers::LayerEquals(_dropTrigger, other)) {
        _inDropZone = true;
    }
}

void DraggablePerfume::OnTriggerExit2D(Platform::Collider2D& other) {
    if (Core::Layers::LayerEquals(_dropTrigger, other)) {
        _inDropZone = false;
    }
}

void DraggablePerfume::ReturnToStartPoint() { GetTransform().SetPosition(_startPoint); }

} // namespace Quillmere::MainMenu
