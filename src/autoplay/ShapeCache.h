#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Quillmere::Autoplay {

// The world outlines of the colliders the bot measures against many times a frame: hairs resting on
// the face and border pieces, most of which never move. Each is its collider's own WorldShapes,
// worked out at its first use and kept while neither its object nor a parent has moved (the
// transform's version), so a distance to it is the very one a fresh look gives. A cut hair that
// falls, a hair put back, a piece that moves: their versions change and they are worked out again.
//
// The scene stands still while the bot makes one decision: after Look(), an entry is checked against
// its transform once, at its first use, and taken as it is until the next Look().
class ShapeCache {
public:
    struct Outline {
        std::vector<Platform::ColliderShape> shapes;
        // The box around every point of them, circles' rims included; min above max with none.
        Platform::Vector2 min;
        Platform::Vector2 max;
        // The box's part of Floor's margin.
        float slack = 0;
    };

    // The scene may have moved since the last look.
    void Look() { ++_look; }
    uint64_t Looks() const { return _look; }
    // The outline of the collider on `owner`'s object, kept in `slot` (a place of the caller's
    // choosing, one an owner, such as its index in a list); throws when it has none.
    const Outline& Of(size_t slot, const Platform::Component& owner) {
        Entry* const entry = slot < _entries.size() ? _entries[slot].get() : nullptr;
        if (entry != nullptr && entry->owner == &owner) {
            if (entry->look == _look) {
                return entry->outline;
            }
            // The owner is alive (the caller holds it). At the same address on the same object it is
            // that object's component, whose first collider is still the one kept while that one lives.
            if (entry->object == &owner.GetGameObject() && entry->collider.Get() != nullptr &&
                entry->transform->Version() == entry->version) {
                entry->look = _look;
                return entry->outline;
            }
        }
        return Check(slot, owner);
    }

    // The smallest Platform::Distance from `point` to any of `shapes`; infinity for none.
    static float Nearest(const std::vector<Platform::ColliderShape>& shapes, Platform::Vector2 point);
    static float Nearest(const Outline& outline, Platform::Vector2 point) { return Nearest(outline.shapes, point); }
    // Never above Nearest, to the bit: the distance to the outline's box less a margin that covers
    // the rounding of both. Infinity for no points. A few operations where Nearest takes an edge's.
    static float Floor(const Outline& outline, Platform::Vector2 point) {
        if (!(outline.min.x <= outline.max.x)) {
            return std::numeric_limits<float>::infinity();
        }
        const float dx = std::max(std::max(outline.min.x - point.x, point.x - outline.max.x), 0.0f);
        const float dy = std::max(std::max(outline.min.y - point.y, point.y - outline.max.y), 0.0f);
        return std::sqrt(dx * dx + dy * dy) - (outline.slack + Slack * (std::abs(point.x) + std::abs(point.y)));
    }

    // How many times outlines were worked out, first uses included.
    uint64_t Computed() const { return _computed; }

    // An edge's distance is worked out from the coordinates to within a few units in their last
    // place; Floor's margin is a hundred times that (and a little more), far below anything compared.
    static constexpr float Slack = 1e-5f;

private:
    struct Entry {
        const Platform::Component* owner = nullptr;
        const Platform::GameObject* object = nullptr;
        const Platform::Transform* transform = nullptr;
        Platform::Ref<const Platform::Collider2D> collider;
        uint64_t version = 0;
        uint64_t look = 0;
        Outline outline;
    };
    // Of where the entry is new, another's, or moved.
    const Outline& Check(size_t slot, const Platform::Component& owner);
    void Compute(Entry& entry);

    // By slot; an entry whose owner is not the one it was made for (gone, or another) is made again.
    // Entries are held apart, so a reference to an outline lasts as long as the cache.
    std::vector<std::unique_ptr<Entry>> _entries;
    uint64_t _look = 1;
    uint64_t _computed = 0;
};

// Outlines that stand still, by how near their boxes come to each cell of a grid laid over them, so
// that a question about a point reads the outlines of its cell nearest first and stops where all
// the rest are surely farther. A cell's list is sorted at the first question in it.
class OutlineGrid {
public:
    struct Near {
        // Never above ShapeCache::Floor(*outline, p) for any point p of the cell, to the bit.
        float floor = 0;
        const ShapeCache::Outline* outline = nullptr;
    };

    // Over these outlines from now on; they must stay as they are until the next Reset.
    void Reset(const std::vector<const ShapeCache::Outline*>& outlines);
    // The outlines in the order to ask them about `point`: its cell's, nearest first; every one, in
    // the order given and with a floor of minus infinity, for a point off the grid.
    const std::vector<Near>& Around(Platform::Vector2 point);
    // Every one, in the order given, with a floor of minus infinity.
    const std::vector<Near>& All() const { return _all; }

    // Over outlines in such an order: the smallest of the largest float and ShapeCache::Nearest to
    // each, and whether that is above `limit`. Each stops where the floors show the rest can change
    // nothing, so that the answer is the one all of them give.
    static float Nearest(const std::vector<Near>& order, Platform::Vector2 point);
    static bool FartherThan(const std::vector<Near>& order, Platform::Vector2 point, float limit);

private:
    static constexpr int Cells = 16;
    std::vector<Near> _all;
    // The cells' edges (Cells + 1 each way); none while the outlines have no box.
    std::vector<float> _xs;
    std::vector<float> _ys;
    std::vector<std::vector<Near>> _cells;
    std::vector<bool> _sorted;
};

} // namespace Quillmere::Autoplay
