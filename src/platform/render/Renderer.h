#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <cstdint>

namespace Platform {

class RendererVisibility;
class RenderStage;
struct DrawList;
struct WorldView;

// Base of everything that draws in the world. Holds data only: a drawing backend reads it. The
// scene's RendererVisibility decides, once per frame in the camera stage after the cameras moved,
// whether each renderer is seen.
class Renderer : public Component {
public:
    // The world rectangle that holds everything this renderer draws.
    virtual Bounds2D WorldBounds() const = 0;
    // In some camera's view at the last camera stage; never while disabled or inactive.
    bool IsVisible() const;

    // Higher draws over lower.
    int32_t SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int32_t order) { _sortingOrder = order; }

    // Appends what it draws this frame in target pixels, clipped to `out.Target()`; the stage calls it
    // only while active and enabled, in draw order.
    virtual void Emit(const WorldView& view, DrawList& out) const = 0;

protected:
    // Registration with the scene's visibility and render stage; final so no renderer can skip it.
    void Awake() final;
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
    // Edited settings may change the bounds.
    void OnValidate() override;
    // Once per frame in the camera stage, before visibility is decided, while active and enabled;
    // only for renderers that set `_preparesFrames` when made (the rest are not asked).
    virtual void PrepareFrame(double /*gameTime*/) {}
    // What WorldBounds returns may have changed other than by a move of the transform or a parent
    // (those are seen without it): a new sprite, points, width or samples. Every such change must
    // say so, since the visibility check keeps the bounds it last asked for until told or moved.
    void BoundsChanged();

    int32_t _sortingOrder = 0;
    bool _preparesFrames = false;

private:
    friend class RendererVisibility;
    friend class RenderStage;
    enum class Seen : uint8_t { Unknown, Visible, Hidden };
    Seen _seen = Seen::Unknown;
    // The visibility's own: its scene's check while registered, the order it registered in, the
    // bounds it last checked and whether those may be stale, whether it waits for the next check, and
    // whether it is among the renderers that were on at their last check.
    RendererVisibility* _visibility = nullptr;
    uint64_t _visibilitySerial = 0;
    Bounds2D _checkedBounds{};
    bool _boundsStale = true;
    bool _checkQueued = false;
    bool _checkedOn = false;
    // How far the views' edges may travel (RendererVisibility's running total) before this one,
    // unchanged itself, can be seen otherwise than at its last check.
    double _sameUntil = 0;
    // The stage's tie-break, set when it registers: creation order (its object's, then its place on it).
    uint64_t _drawObject = 0;
    uint64_t _drawIndex = 0;
};

} // namespace Platform
