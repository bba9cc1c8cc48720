#pragma once

#include "platform/core/Math.h"

namespace Platform {

// One notification of a drag with the primary pointer. Screen points are pixels with y up from the
// bottom.
struct PointerEventData {
    Vector2 position;      // where the pointer is now
    Vector2 pressPosition; // where the press that started the drag went down
    Vector2 delta;         // since the previous notification of this drag (the press, for the first)
    // `position` through the main camera, on the plane of the dragged object's z.
    Vector3 worldPosition;
};

// Implemented next to Component by a component that can be dragged by its object's collider, or by
// the collider of any object below it (class Bottle : public Component, public IDragHandler). The
// scene's PointerDragSystem sends the notifications; see there for when and to whom.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;

    virtual void OnBeginDrag(const PointerEventData& data) = 0;
    virtual void OnDrag(const PointerEventData& data) = 0;
    virtual void OnEndDrag(const PointerEventData& data) = 0;

protected:
    IDragHandler() = default;
    IDragHandler(const IDragHandler&) = default;
    IDragHandler& operator=(const IDragHandler&) = default;
};

} // namespace Platform
