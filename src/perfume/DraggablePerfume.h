#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/input/IDragHandler.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Quillmere::MainMenu {

class ClickFX;

// One perfume bottle of the finale. It follows the primary pointer while dragged (at DragDepth in
// front of the main camera) and always springs back to where the drag began. A drop counts only when
// the drag ends while the bottle is in the drop zone, as the last trigger notification about a
// collider on `_dropTrigger` said: DroppedInZone(colour) is raised before the bottle jumps back, so a
// handler that hides the bottle sees it where it was dropped. Needs a BoxCollider2D beside it (and a
// body that gets contacts with the zone).
class DraggablePerfume final : public Platform::Component, public Platform::IDragHandler {
public:
    static constexpr float DragDepth = 100;

    // The click of every begin-drag; given by the group.
    void Construct(Platform::Ref<ClickFX> click);
    Platform::EventView<Platform::Color> DroppedInZone() { return _droppedInZone; }

    Platform::Color GetColor() const { return _color; }
    bool InDropZone() const { return _inDropZone; }
    bool Dragging() const { return _started; }

    static void Declare(Platform::ComponentDeclaration<DraggablePerfume>& d);

    void OnBeginDrag(const Platform::PointerEventData& data) override;
    void OnDrag(const Platform::PointerEventData& data) override;
    void OnEndDrag(const Platform::PointerEventData& data) override;

protected:
    void OnTriggerEnter2D(Platform::Collider2D& other) override;
    void OnTriggerExit2D(Platform::Collider2D& other) override;

private:
    void ReturnToStartPoint();

    bool _inDropZone = false;
    Platform::Vector3 _startPoint;
    bool _started = false;
    Platform::Color _color{1, 1, 1, 1};
    Platform::LayerMask _dropTrigger;
    Platform::Ref<ClickFX> _click;
    Platform::Event<Platform::Color> _droppedInZone;
};

} // namespace Quillmere::MainMenu
