/*
 * Answers how near a point is to many collider outlines with as little exact geometry as possible.
 * Check refreshes a cache entry when its owner, collider or transform version no longer fits, and
 * Compute stores the world shapes with their box and rounding margin. OutlineGrid takes pointers
 * to such outlines in Reset, and Around sorts them for one cell by a lower bound on their
 * distance. Nearest and FartherThan walk that order and use the bounds to skip or stop. The grid
 * does not notice an outline being worked out again, so it then needs a Reset.
 */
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

void ShapeCache::Compute(Entry& entry) {
    Outline& o = entry.outline;
    o.shapes = entry.collider->WorldShapes();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starting inside out lets the first point set both corners. With no points the box stays that
    // way, which is how Floor and the grid recognise an empty outline.
    o.min = {inf, inf};
    o.max = {-inf, -inf};
    for (const Platform::ColliderShape& shape : o.shapes) {
        // A circle at (2, 3) with radius 0.5 gives a box from (1.5, 2.5) to (2.5, 3.5); other
        // shapes are bounded by their bare points.
        const float r = shape.kind == Platform::ColliderShape::Kind::Circle ? shape.radius : 0.0f;
        for (const Vector2 p : shape.points) {
            o.min = {std::min(o.min.x, p.x - r), std::min(o.min.y, p.y - r)};
            o.max = {std::max(o.max.x, p.x + r), std::max(o.max.y, p.y + r)};
        }
    }
    // The margin grows with the largest coordinates, as float rounding does. A box from (-3, 1) to
    // (2, 4) gives 0.0001 + 0.00001 * (3 + 4) = 0.00017.
    o.slack = 1e-4f + Slack * (std::max(std::abs(o.min.x), std::abs(o.max.x)) + std::max(std::abs(o.min.y), std::abs(o.max.y)));
    ++_computed;
}

const ShapeCache::Outline& ShapeCache::Check(size_t slot, const Platform::Component& owner) {
    if (slot >= _entries.size()) {
        _entries.resize(slot + 1);
    }
    if (!_entries[slot]) {
        _entries[slot] = std::make_unique<Entry>();
    }
    Entry& entry = *_entries[slot];
    // The owner's address alone is not enough, since a new component can be created where a
    // destroyed one was; the object and the living collider are compared as well.
    if (entry.owner != &owner || entry.object != &owner.GetGameObject() || entry.collider.Get() == nullptr) {
        // The one dynamic look-up, at the first use (or when the collider went).
        const auto* collider = owner.GetGameObject().GetComponent<Platform::Collider2D>();
        if (collider == nullptr) {
            throw std::runtime_error("ShavingBot: " + owner.GetGameObject().Path() + " has no collider");
        }
        entry.owner = &owner;
        entry.object = &owner.GetGameObject();
        entry.transform = &owner.GetTransform();
        entry.collider = collider;
        entry.version = entry.transform->Version();
        Compute(entry);
    } else if (const uint64_t version = entry.transform->Version(); entry.version != version) {
        entry.version = version;
        Compute(entry);
    }
    entry.look = _look;
    return entry.outline;
}

float OutlineGrid::Nearest(const std::vector<Near>& order, Vector2 point) {
    // Nearest first: once the floor of the rest is not below the nearest so far, none of them is nearer.
    float nearest = std::numeric_limits<float>::max();
    for (const Near& n : order) {
        // With floors 1, 4 and 6 and the first outline measured at 3, the walk stops at the
        // second. This relies on rising floors; a list whose floors are all minus infinity is
        // walked to its end.
        if (!(n.floor < nearest)) {
            break;
        }
        if (ShapeCache::Floor(*n.outline, point) < nearest) {
            nearest = std::min(nearest, ShapeCache::Nearest(*n.outline, point));
        }
    }
    return nearest;
}

bool OutlineGrid::FartherThan(const std::vector<Near>& order, Vector2 point, float limit) {
    for (const Near& n : order) {
        // An outline exactly at the limit counts as not farther, so only a floor strictly above it
        // may end the walk.
        if (n.floor > limit) {
            break;
        }
        if (ShapeCache::Floor(*n.outline, point) <= limit && ShapeCache::Nearest(*n.outline, point) <= limit) {
            return false;
        }
    }
    return true;
}

void OutlineGrid::Reset(const std::vector<const ShapeCache::Outline*>& outlines) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    _all.clear();
    Vector2 low{inf, inf};
    Vector2 high{-inf, -inf};
    for (const ShapeCache::Outline* o : outlines) {
        _all.push_back({-inf, o});
        if (o->min.x <= o->max.x && o->min.y <= o->max.y) {
            low = {std::min(low.x, o->min.x), std::min(low.y, o->min.y)};
            high = {std::max(high.x, o->max.x), std::max(high.y, o->max.y)};
        }
    }
    _xs.clear();
    _ys.clear();
    _cells.assign(Cells * Cells, {});
    _sorted.assign(Cells * Cells, false);
    // Written as a negation so that NaN fails it too. No points, a box flat in one direction or an
    // infinite extent leaves the edges empty, and Around then answers with the full list.
    if (!(low.x < high.x && low.y < high.y && std::isfinite(high.x - low.x) && std::isfinite(high.y - low.y))) {
        return;
    }
    for (int i = 0; i <= Cells; ++i) {
        const float f = static_cast<float>(i) / Cells;
        // Rising to the last edge whatever the rounding, which the look-up's search needs.
        _xs.push_back(i == Cells ? high.x : std::clamp(low.x + (high.x - low.x) * f, _xs.empty() ? low.x : _xs.back(), high.x));
        _ys.push_back(i == Cells ? high.y : std::clamp(low.y + (high.y - low.y) * f, _ys.empty() ? low.y : _ys.back(), high.y));
    }
}

const std::vector<OutlineGrid::Near>& OutlineGrid::Around(Vector2 p) {
    if (_xs.empty() || !(p.x >= _xs.front() && p.x <= _xs.back() && p.y >= _ys.front() && p.y <= _ys.back())) {
        return _all;
    }
    const auto cell = [](const std::vector<float>& edges, float v) {
        // This finds the first edge above v, and the cell is the one before it. With edges 0, 0.5,
        // 1 and so on, 0.7 finds index 2 and gives cell 1. A point on the last edge would give 16
        // and is clamped to 15.
        const auto at = std::upper_bound(edges.begin(), edges.end(), v);
        return std::clamp(static_cast<int>(at - edges.begin()) - 1, 0, Cells - 1);
    };
    const int i = cell(_xs, p.x);
    const int j = cell(_ys, p.y);
    const size_t index = static_cast<size_t>(j) * Cells + static_cast<size_t>(i);
    std::vector<Near>& near = _cells[index];
    if (!_sorted[index]) {
        // The floors are Floor's own steps on the cell's nearest edges and its largest coordinates:
        // rounding keeps the order of what it rounds, so none comes out above a point's.
        const float x0 = _xs[i];
        const float x1 = _xs[i + 1];
        const float y0 = _ys[j];
        const float y1 = _ys[j + 1];
        const float size = std::max(std::abs(x0), std::abs(x1)) + std::max(std::abs(y0), std::abs(y1));
        near.clear();
        for (const Near& n : _all) {
            const ShapeCache::Outline& o = *n.outline;
            float floor = -std::numeric_limits<float>::infinity();
            if (!(o.min.x <= o.max.x)) {
                floor = std::numeric_limits<float>::infinity();
            } else {
                // The gap between box and cell along x, zero where they overlap: a cell from 0 to
                // 1 and a box from 3 to 5 give 2.
                const float dx = std::max(std::max(o.min.x - x1, x0 - o.max.x), 0.0f);
                const float dy = std::max(std::max(o.min.y - y1, y0 - o.max.y), 0.0f);
                const float f = std::sqrt(dx * dx + dy * dy) - (o.slack + ShapeCache::Slack * size);
                // False only for NaN, which would break the sort's ordering. The floor then stays
                // at minus infinity, so the outline is read early and never ruled out by its cell.
                if (f == f) {
                    floor = f;
                }
            }
            near.push_back({floor, n.outline});
        }
        std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.floor < b.floor; });
        _sorted[index] = true;
    }
    return near;
}

} // namespace Quillmere::Autoplay
