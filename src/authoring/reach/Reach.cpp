#include "authoring/reach/Reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <numbers>

namespace Quillmere::Authoring {

namespace {

using Platform::ColliderShape;
using Platform::Vector2;

struct Box {
    Vector2 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    Vector2 max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    void Grow(Vector2 p, float r) {
        min = {std::min(min.x, p.x - r), std::min(min.y, p.y - r)};
        max = {std::max(max.x, p.x + r), std::max(max.y, p.y + r)};
    }
    bool Empty() const { return min.x > max.x; }
    // Whether `p` may lie within `r` of what the box holds.
    bool Near(Vector2 p, float r) const {
        return p.x >= min.x - r && p.x <= max.x + r && p.y >= min.y - r && p.y <= max.y + r;
    }
};

Box BoxOf(const std::vector<WorldCollider>& colliders) {
    Box b;
    for (const auto& c : colliders) {
        for (const auto& s : c) {
            for (const Vector2 p : s.points) {
                b.Grow(p, s.kind == ColliderShape::Kind::Circle ? s.radius : 0.0f);
            }
        }
    }
    return b;
}

// Which items lie within a barber's radius of each cell: a landing only measures those of its cell.
class Buckets {
public:
    Buckets(Box area, float cell) : _origin(area.min), _perCell(1.0f / cell) {
        _columns = std::max(1, static_cast<int>(std::ceil((area.max.x - area.min.x) / cell)));
        _rows = std::max(1, static_cast<int>(std::ceil((area.max.y - area.min.y) / cell)));
        _items.resize(static_cast<size_t>(_columns) * static_cast<size_t>(_rows));
        _open.resize(_items.size(), 0);
    }
    void Add(uint32_t item, Box b, float margin) {
        ForEach(b, margin, [&](size_t i) {
            _items[i].push_back(item);
            ++_open[i];
        });
    }
    // The item no longer counts as open in the buckets it was added to.
    void Close(Box b, float margin) {
        ForEach(b, margin, [&](size_t i) { --_open[i]; });
    }
    const std::vector<uint32_t>& At(Vector2 p) const { return _items[Index(p)]; }
    bool AnyOpen(Vector2 p) const { return _open[Index(p)] > 0; }

private:
    template <class F>
    void ForEach(Box b, float margin, F&& f) {
        const int x0 = Column(b.min.x - margin);
        const int x1 = Column(b.max.x + margin);
        const int y0 = Row(b.min.y - margin);
        const int y1 = Row(b.max.y + margin);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                f(static_cast<size_t>(y) * static_cast<size_t>(_columns) + static_cast<size_t>(x));
            }
        }
    }
    size_t Index(Vector2 p) const {
        return static_cast<size_t>(Row(p.y)) * static_cast<size_t>(_columns) + static_cast<size_t>(Column(p.x));
    }
    int Column(float x) const { return std::clamp(static_cast<int>(std::floor((x - _origin.x) * _perCell)), 0, _columns - 1); }
    int Row(float y) const { return std::clamp(static_cast<int>(std::floor((y - _origin.y) * _perCell)), 0, _rows - 1); }

    Vector2 _origin;
    float _perCell;
    int _columns = 1;
    int _rows = 1;
    std::vector<std::vector<uint32_t>> _items;
    std::vector<int> _open;
};

} // namespace

float Distance(Vector2 p, const WorldCollider& collider) {
    float best = std::numeric_limits<float>::infinity();
    for (const auto& s : collider) {
        best = std::min(best, Platform::Distance(s, p));
    }
    return best;
}

std::vector<bool> ReachableHairs(const ReachLevel& level, const ReachSteps& steps) {
    std::vector<bool> reached(level.hairs.size(), false);
    if (level.hairs.empty()) {
        return reached;
    }
    std::vector<Box> pieceBoxes;
    std::vector<Box> hairBoxes;
    Box held; // where pieces stand
    for (const auto& p : level.pieces) {
        pieceBoxes.push_back(BoxOf(p));
        if (!pieceBoxes.back().Empty()) {
            held.Grow(pieceBoxes.back().min, level.clearRadius);
            held.Grow(pieceBoxes.back().max, level.clearRadius);
        }
    }
    for (const auto& h : level.hairs) {
        hairBoxes.push_back(BoxOf(h));
    }
    if (held.Empty()) {
        // Nothing to lose on: the pivot walks the plane.
        return std::vector<bool>(level.hairs.size(), true);
    }
    // Past the pieces' box (and a barber) every landing is clear and the free plane joins them all:
    // one landing there reaches every hair that can be touched from there. Pivots searched stay in the
    // box, so their landings stay within an arm of it.
    const float reach = std::max(level.cutRadius, level.clearRadius);
    Box area = held;
    const float margin = level.arm + reach;
    area.min = {area.min.x - margin, area.min.y - margin};
    area.max = {area.max.x + margin, area.max.y + margin};
    const auto within = [](Box inner, Box outer) {
        return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
               inner.max.y <= outer.max.y;
    };
    std::vector<uint32_t> outer; // hairs a pivot past the pieces may touch
    for (uint32_t i = 0; i < hairBoxes.size(); ++i) {
        Box touching = hairBoxes[i];
        touching.Grow(touching.min, level.cutRadius);
        touching.Grow(touching.max, level.cutRadius);
        if (!hairBoxes[i].Empty() && !within(touching, held)) {
            outer.push_back(i);
        }
    }
    const float bucket = std::max(0.1f, reach * 2);
    Buckets pieces(area, bucket);
    Buckets hairs(area, bucket);
    std::vector<bool> added(hairBoxes.size(), false);
    for (uint32_t i = 0; i < pieceBoxes.size(); ++i) {
        if (!pieceBoxes[i].Empty()) {
            pieces.Add(i, pieceBoxes[i], level.clearRadius);
        }
    }
    for (uint32_t i = 0; i < hairBoxes.size(); ++i) {
        const Box& b = hairBoxes[i];
        if (!b.Empty() && b.max.x >= area.min.x && b.min.x <= area.max.x && b.max.y >= area.min.y &&
            b.min.y <= area.max.y) {
            hairs.Add(i, b, level.cutRadius);
            added[i] = true;
        }
    }

    size_t left = level.hairs.size();
    const auto markReached = [&](uint32_t h) {
        if (!reached[h]) {
            reached[h] = true;
            --left;
            if (added[h]) {
                hairs.Close(hairBoxes[h], level.cutRadius);
            }
        }
    };
    const auto touch = [&](Vector2 p) {
        for (const uint32_t h : hairs.At(p)) {
            if (reached[h] || !hairBoxes[h].Near(p, level.cutRadius)) {
                continue;
            }
            for (const auto& c : level.hairs[h]) {
                if (Distance(p, c) <= level.cutRadius) {
                    markReached(h);
                    break;
                }
            }
        }
    };
    const auto clear = [&](Vector2 p) {
        for (const uint32_t i : pieces.At(p)) {
            if (!pieceBoxes[i].Near(p, level.clearRadius)) {
                continue;
            }
            for (const auto& c : level.pieces[i]) {
                if (Distance(p, c) <= level.clearRadius) {
                    return false;
                }
            }
        }
        return true;
    };

    const float cell = steps.cell;
    const float perCell = 1.0f / cell;
    const int columns = static_cast<int>(std::ceil((area.max.x - area.min.x) / cell)) + 1;
    const int rows = static_cast<int>(std::ceil((area.max.y - area.min.y) / cell)) + 1;
    std::vector<bool> seen(static_cast<size_t>(columns) * static_cast<size_t>(rows), false);
    const auto cellOf = [&](Vector2 p) {
        const auto x = static_cast<size_t>((p.x - area.min.x) * perCell);
        const auto y = static_cast<size_t>((p.y - area.min.y) * perCell);
        return y * static_cast<size_t>(columns) + x;
    };
    const int samples = std::max(4, static_cast<int>(std::lround(360.0f / steps.angleDegrees)));
    std::vector<Vector2> around;
    for (int k = 0; k < samples; ++k) {
        const double a = 2 * std::numbers::pi * k / samples;
        around.push_back({static_cast<float>(level.arm * std::cos(a)), static_cast<float>(level.arm * std::sin(a))});
    }

    std::deque<Vector2> open;
    const auto outside = [&](Vector2 p) {
        return p.x < held.min.x || p.y < held.min.y || p.x > held.max.x || p.y > held.max.y;
    };
    // Once past the pieces the pivot gets anywhere outside them, so outside pivots need no search of
    // their own: from there it lands at any clear point less than an arm inside the pieces' box.
    bool escaped = false;
    const auto escape = [&] {
        if (escaped) {
            return;
        }
        escaped = true;
        for (const uint32_t h : outer) {
            markReached(h);
        }
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                const Vector2 q{area.min.x + (static_cast<float>(x) + 0.5f) * cell,
                                area.min.y + (static_cast<float>(y) + 0.5f) * cell};
                const float inside = std::min({q.x - held.min.x, held.max.x - q.x, q.y - held.min.y, held.max.y - q.y});
                const size_t c = cellOf(q);
                if (inside >= 0 && inside < level.arm && !seen[c] && clear(q)) {
                    seen[c] = true;
                    touch(q);
                    open.push_back(q);
                }
            }
        }
    };
    // The first pivot stands where the landing puts it: no tap brought it there.
    touch(level.firstPivot);
    if (outside(level.firstPivot)) {
        escape();
    } else {
        seen[cellOf(level.firstPivot)] = true;
        open.push_back(level.firstPivot);
    }
    while (!open.empty() && left > 0) {
        const Vector2 pivot = open.front();
        open.pop_front();
        for (const Vector2 d : around) {
            const Vector2 p{pivot.x + d.x, pivot.y + d.y};
            if (p.x < area.min.x || p.y < area.min.y || p.x >= area.max.x || p.y >= area.max.y) {
                continue;
            }
            // A landing in a known cell matters only for a hair it may cut.
            const size_t c = cellOf(p);
            if (seen[c] && !hairs.AnyOpen(p)) {
                continue;
            }
            if (!clear(p)) {
                continue;
            }
            // The player stops the orbit anywhere: every clear landing cuts, new cell or not.
            touch(p);
            if (!seen[c]) {
                seen[c] = true;
                if (outside(p)) {
                    escape();
                } else {
                    open.push_back(p);
                }
            }
        }
    }
    return reached;
}

} // namespace Quillmere::Authoring
