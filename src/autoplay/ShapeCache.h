#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider2D.h"

#include <cstdint>
#include <unordered_map>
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
    };

    // The scene may have moved since the last look.
    void Look() { ++_look; }
    uint64_t Looks() const { return _look; }
    // The outline of the collider on `owner`'s object; throws when it has none.
    const Outline& Of(const Platform::Component& owner);

    // The smallest Platform::Distance from `point` to any of `shapes`; infinity for none.
    static float Nearest(const std::vector<Platform::ColliderShape>& shapes, Platform::Vector2 point);
    static float Nearest(const Outline& outline, Platform::Vector2 point) { return Nearest(outline.shapes, point); }
    // Never above Nearest, to the bit: the distance to the outline's box less a margin that covers
    // the rounding of both. Infinity for no points. A few operations where Nearest takes an edge's.
    static float Floor(const Outline& outline, Platform::Vector2 point);

    // How many times outlines were worked out, first uses included.
    uint64_t Computed() const { return _computed; }

private:
    struct Entry {
        Platform::Ref<const Platform::Component> owner;
        Platform::Ref<const Platform::Collider2D> collider;
        uint64_t version = 0;
        uint64_t look = 0;
        Outline outline;
    };
    void Compute(Entry& entry);

    // By the owner's address; an entry whose owner is gone (its address taken by another) is made
    // again. Entries stay where they are, so a reference to an outline lasts as long as the cache.
    std::unordered_map<const Platform::Component*, Entry> _entries;
    uint64_t _look = 1;
    uint64_t _computed = 0;
};

} // namespace Quillmere::Autoplay
