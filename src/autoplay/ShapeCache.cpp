#include "autoplay/ShapeCache.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Quillmere::Autoplay {

using Platform::Vector2;

float ShapeCache::Nearest(const std::vector<Platform::ColliderShape>& shapes, Vector2 point) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const Platform::ColliderShape& shape : shapes) {
        nearest = std::min(nearest, Platform::Distance(shape, point));
    }
    return nearest;
}

float ShapeCache::Floor(const Outline& o, Vector2 p) {
    if (o.min.x > o.max.x) {
        return std::numeric_limits<float>::infinity();
    }
    const float dx = std::max({o.min.x - p.x, p.x - o.max.x, 0.0f});
    const float dy = std::max({o.min.y - p.y, p.y - o.max.y, 0.0f});
    // An edge's distance is worked out from the coordinates to within a few of their units in the last
    // place; this margin is a hundred times that and still far below anything the bot compares.
    const float size = std::max({std::abs(p.x), std::abs(p.y), std::abs(o.min.x), std::abs(o.min.y),
                                 std::abs(o.max.x), std::abs(o.max.y)});
    return std::sqrt(dx * dx + dy * dy) - (1e-4f + 1e-5f * size);
}

void ShapeCache::Compute(Entry& entry) {
    Outline& o = entry.outline;
    o.shapes = entry.collider->WorldShapes();
    constexpr float inf = std::numeric_limits<float>::infinity();
    o.min = {inf, inf};
    o.max = {-inf, -inf};
    for (const Platform::ColliderShape& shape : o.shapes) {
        const float r = shape.kind == Platform::ColliderShape::Kind::Circle ? shape.radius : 0.0f;
        for (const Vector2 p : shape.points) {
            o.min = {std::min(o.min.x, p.x - r), std::min(o.min.y, p.y - r)};
            o.max = {std::max(o.max.x, p.x + r), std::max(o.max.y, p.y + r)};
        }
    }
    ++_computed;
}

const ShapeCache::Outline& ShapeCache::Of(const Platform::Component& owner) {
    Entry& entry = _entries[&owner];
    if (entry.look == _look) {
        return entry.outline;
    }
    const uint64_t version = owner.GetTransform().Version();
    if (entry.owner.Get() != &owner || entry.collider.Get() == nullptr) {
        // The one dynamic look-up, at the first use (or when the collider went).
        const auto* collider = owner.GetGameObject().GetComponent<Platform::Collider2D>();
        if (collider == nullptr) {
            throw std::runtime_error("ShavingBot: " + owner.GetGameObject().Path() + " has no collider");
        }
        entry.owner = &owner;
        entry.collider = collider;
        entry.version = version;
        Compute(entry);
    } else if (entry.version != version) {
        entry.version = version;
        Compute(entry);
    }
    entry.look = _look;
    return entry.outline;
}

} // namespace Quillmere::Autoplay
