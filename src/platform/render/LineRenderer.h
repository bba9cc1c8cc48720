#pragma once

#include "platform/core/Math.h"
#include "platform/render/StrokeRenderer.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Platform {

// A strip through a list of points, its width and colour going from the start values to the end
// ones. Points are local to the object unless `_useWorldSpace`.
class LineRenderer final : public StrokeRenderer {
public:
    static void Declare(ComponentDeclaration<LineRenderer>& d);

    int PositionCount() const { return static_cast<int>(_positions.size()); }
    // Grows with zero points or drops points from the end.
    void SetPositionCount(int count);
    // As stored: local or world, by UseWorldSpace(). An index outside 0..count-1 throws std::out_of_range.
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    void SetPositions(std::vector<Vector3> positions);
    const std::vector<Vector3>& Positions() const { return _positions; }
    // The points where they are drawn; valid until the points or the transform change.
    const std::vector<Vector3>& WorldPositions() const { return CachedWorldPositions(); }
    // Changes whenever WorldPositions() may hold other points than when it was read before, so that
    // what is worked out from them can be kept; read it after WorldPositions().
    uint64_t WorldPositionsStamp() const { return _worldStamp; }

    bool UseWorldSpace() const { return _useWorldSpace; }
    void SetUseWorldSpace(bool world);

    // The points' box grown by half the wider end; the object's position when there are none.
    Bounds2D WorldBounds() const override;
    void Emit(const WorldView& view, DrawList& out) const override { EmitStrip(CachedWorldPositions(), view, out); }

protected:
    // Edited points: the cached ones go too.
    void OnValidate() override;

private:
    void CheckIndex(int index) const;
    // Every change of the points or the space they are in goes through here.
    void PointsChanged();
    // The points in the world, worked out again only when they or the transform's version changed:
    // the visibility check and the drawing ask every frame, and most lines hold still. The points
    // are told apart by a count of their changes, not compared (an outline has hundreds).
    const std::vector<Vector3>& CachedWorldPositions() const;

    std::vector<Vector3> _positions;
    bool _useWorldSpace = false;
    uint64_t _pointsChanges = 0;
    mutable uint64_t _worldFromChanges = 0;
    mutable std::vector<Vector3> _world;
    mutable uint64_t _worldVersion = 0;
    mutable bool _worldKnown = false;
    mutable bool _worldSpaceKnown = false;
    // Counts the times the points were worked out; the bounds are kept for one count and one width.
    mutable uint64_t _worldStamp = 0;
    mutable uint64_t _boundsStamp = 0;
    mutable float _boundsHalf = 0;
    mutable Bounds2D _bounds{};
    // The points' own box, before the stroke's half width: a width that eases frame by frame
    // (a glow) only grows it again.
    mutable Bounds2D _pointBounds{};
};

} // namespace Platform
