#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {

struct CanvasMetrics;

// Places a UI element inside its parent's rect (the canvas's at the root). The anchors pick a rect
// inside the parent, 0..1 of its size; sizeDelta grows it; anchoredPosition moves the pivot away from
// the anchor point. sizeDelta and anchoredPosition are design pixels, scaled by the canvas.
class RectTransform final : public Component {
public:
    static void Declare(ComponentDeclaration<RectTransform>& d);

    // Screen pixels, y up. Computed on each call, so it follows screen and layout changes at once.
    Bounds2D ScreenRect() const;
    // ScreenRect grown or shrunk about its pivot by the object's scale (a caption's pop, a hidden
    // panel at scale 0): what is drawn, and what catches taps. Children are laid out in the
    // unscaled rect and scaled by their own lossy scale.
    Bounds2D DrawnRect() const;

    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    Vector2 SizeDelta() const { return _sizeDelta; }
    Vector2 Pivot() const { return _pivot; }
    void SetAnchors(Vector2 min, Vector2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    void SetAnchoredPosition(Vector2 p) { _anchoredPosition = p; }
    void SetSizeDelta(Vector2 s) { _sizeDelta = s; }
    void SetPivot(Vector2 p) { _pivot = p; }

private:
    // ScreenRect below a canvas of these metrics (the one above this, found once per ask).
    Bounds2D ScreenRectIn(const CanvasMetrics& metrics) const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _anchoredPosition;
    Vector2 _sizeDelta;
    Vector2 _pivot{0.5f, 0.5f};
};

} // namespace Platform
