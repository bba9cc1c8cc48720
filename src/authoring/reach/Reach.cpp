#include "authoring/reach/Reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <atomic>
#include <future>
#include <numbers>
#include <thread>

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

namespace {

bool Within(Box inner, Box outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x && inner.max.y <= outer.max.y;
}

// Buckets are at least this wide, and twice the widest barber.
constexpr float kLeastBucket = 0.1f;
constexpr int kLeastSamples = 4;

// One level's search: pivots told apart by cells of the area round the pieces, landings sampled on
// the circle round each.
class ReachSearch {
public:
    ReachSearch(const ReachLevel& level, const ReachSteps& steps, Box held)
        : _level(level), _held(held), _reach(std::max(level.cutRadius, level.clearRadius)), _area(Grown(held, level.arm + _reach)),
          _pieces(_area, std::max(kLeastBucket, _reach * 2)), _hairs(_area, std::max(kLeastBucket, _reach * 2)),
          _reached(level.hairs.size(), false), _left(level.hairs.size()), _cell(steps.cell), _perCell(1.0f / steps.cell) {
        _columns = static_cast<int>(std::ceil((_area.max.x - _area.min.x) / _cell)) + 1;
        _rows = static_cast<int>(std::ceil((_area.max.y - _area.min.y) / _cell)) + 1;
        _seen.assign(static_cast<size_t>(_columns) * static_cast<size_t>(_rows), false);
        const int samples = std::max(kLeastSamples, static_cast<int>(std::lround(360.0f / steps.angleDegrees)));
        for (int k = 0; k < samples; ++k) {
            const double a = 2 * std::numbers::pi * k / samples;
            _around.push_back({static_cast<float>(level.arm * std::cos(a)), static_cast<float>(level.arm * std::sin(a))});
        }
        FillBuckets();
    }

    std::vector<bool> Run() {
        // The first pivot stands where the landing puts it: no tap brought it there.
        Touch(_level.firstPivot);
        if (Outside(_level.firstPivot)) {
            Escape();
        } else {
            _seen[CellOf(_level.firstPivot)] = true;
            _open.push_back(_level.firstPivot);
        }
        while (!_open.empty() && _left > 0) {
            const Vector2 pivot = _open.front();
            _open.pop_front();
            for (const Vector2 d : _around) {
                Land({pivot.x + d.x, pivot.y + d.y});
            }
        }
        return std::move(_reached);
    }

private:
    static Box Grown(Box b, float margin) {
        b.min = {b.min.x - margin, b.min.y - margin};
        b.max = {b.max.x + margin, b.max.y + margin};
        return b;
    }

    // Past the pieces' box (and a barber) every landing is clear and the free plane joins them all:
    // one landing there reaches every hair that can be touched from there. Pivots searched stay in the
    // box, so their landings stay within an arm of it.
    void FillBuckets() {
        for (const auto& p : _level.pieces) {
            _pieceBoxes.push_back(BoxOf(p));
        }
        for (const auto& h : _level.hairs) {
            _hairBoxes.push_back(BoxOf(h));
        }
        for (uint32_t i = 0; i < _hairBoxes.size(); ++i) {
            Box touching = _hairBoxes[i];
            touching.Grow(touching.min, _level.cutRadius);
            touching.Grow(touching.max, _level.cutRadius);
            if (!_hairBoxes[i].Empty() && !Within(touching, _held)) {
                _outer.push_back(i);
            }
        }
        _added.assign(_hairBoxes.size(), false);
        for (uint32_t i = 0; i < _pieceBoxes.size(); ++i) {
            if (!_pieceBoxes[i].Empty()) {
                _pieces.Add(i, _pieceBoxes[i], _level.clearRadius);
            }
        }
        for (uint32_t i = 0; i < _hairBoxes.size(); ++i) {
            const Box& b = _hairBoxes[i];
            if (!b.Empty() && b.max.x >= _area.min.x && b.min.x <= _area.max.x && b.max.y >= _area.min.y && b.min.y <= _area.max.y) {
                _hairs.Add(i, b, _level.cutRadius);
                _added[i] = true;
            }
        }
    }

    void Land(Vector2 p) {
        if (p.x < _area.min.x || p.y < _area.min.y || p.x >= _area.max.x || p.y >= _area.max.y) {
            return;
        }
        // A landing in a known cell matters only for a hair it may cut.
        const size_t c = CellOf(p);
        if ((_seen[c] && !_hairs.AnyOpen(p)) || !Clear(p)) {
            return;
        }
        // The player stops the orbit anywhere: every clear landing cuts, new cell or not.
        Touch(p);
        if (!_seen[c]) {
            _seen[c] = true;
            if (Outside(p)) {
                Escape();
            } else {
                _open.push_back(p);
            }
        }
    }

    void MarkReached(uint32_t h) {
        if (!_reached[h]) {
            _reached[h] = true;
            --_left;
            if (_added[h]) {
                _hairs.Close(_hairBoxes[h], _level.cutRadius);
            }
        }
    }

    void Touch(Vector2 p) {
        for (const uint32_t h : _hairs.At(p)) {
            if (_reached[h] || !_hairBoxes[h].Near(p, _level.cutRadius)) {
                continue;
            }
            for (const auto& c : _level.hairs[h]) {
                if (Distance(p, c) <= _level.cutRadius) {
                    MarkReached(h);
                    break;
                }
            }
        }
    }

    bool Clear(Vector2 p) const {
        for (const uint32_t i : _pieces.At(p)) {
            if (!_pieceBoxes[i].Near(p, _level.clearRadius)) {
                continue;
            }
            for (const auto& c : _level.pieces[i]) {
                if (Distance(p, c) <= _level.clearRadius) {
                    return false;
                }
            }
        }
        return true;
    }

    bool Outside(Vector2 p) const { return p.x < _held.min.x || p.y < _held.min.y || p.x > _held.max.x || p.y > _held.max.y; }

    size_t CellOf(Vector2 p) const {
        const auto x = static_cast<size_t>((p.x - _area.min.x) * _perCell);
        const auto y = static_cast<size_t>((p.y - _area.min.y) * _perCell);
        return y * static_cast<size_t>(_columns) + x;
    }

    // Once past the pieces the pivot gets anywhere outside them, so outside pivots need no search of
    // their own: from there it lands at any clear point less than an arm inside the pieces' box.
    void Escape() {
        if (_escaped) {
            return;
        }
        _escaped = true;
        for (const uint32_t h : _outer) {
            MarkReached(h);
        }
        for (int y = 0; y < _rows; ++y) {
            for (int x = 0; x < _columns; ++x) {
                const Vector2 q{_area.min.x + (static_cast<float>(x) + 0.5f) * _cell, _area.min.y + (static_cast<float>(y) + 0.5f) * _cell};
                const float inside = std::min({q.x - _held.min.x, _held.max.x - q.x, q.y - _held.min.y, _held.max.y - q.y});
                const size_t c = CellOf(q);
                if (inside >= 0 && inside < _level.arm && !_seen[c] && Clear(q)) {
                    _seen[c] = true;
                    Touch(q);
                    _open.push_back(q);
                }
            }
        }
    }

    const ReachLevel& _level;
    Box _held; // where pieces stand
    float _reach;
    Box _area;
    Buckets _pieces;
    Buckets _hairs;
    std::vector<Box> _pieceBoxes;
    std::vector<Box> _hairBoxes;
    std::vector<uint32_t> _outer; // hairs a pivot past the pieces may touch
    std::vector<bool> _added;
    std::vector<bool> _reached;
    size_t _left;
    float _cell;
    float _perCell;
    int _columns = 1;
    int _rows = 1;
    std::vector<bool> _seen;
    std::vector<Vector2> _around;
    std::deque<Vector2> _open;
    bool _escaped = false;
};

} // namespace

std::vector<bool> ReachableHairs(const ReachLevel& level, const ReachSteps& steps) {
    if (level.hairs.empty()) {
        return {};
    }
    Box held;
    for (const auto& p : level.pieces) {
        const Box b = BoxOf(p);
        if (!b.Empty()) {
            held.Grow(b.min, level.clearRadius);
            held.Grow(b.max, level.clearRadius);
        }
    }
    if (held.Empty()) {
        // Nothing to lose on: the pivot walks the plane.
        return std::vector<bool>(level.hairs.size(), true);
    }
    return ReachSearch(level, steps, held).Run();
}

std::vector<std::vector<bool>> ReachableHairsOfLevels(const std::vector<ReachLevel>& levels) {
    // The searches share nothing: one level a worker.
    std::vector<std::vector<bool>> reached(levels.size());
    std::atomic<size_t> next{0};
    const size_t workers = std::min<size_t>(levels.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::future<void>> running;
    for (size_t w = 0; w < workers; ++w) {
        running.push_back(std::async(std::launch::async, [&] {
            for (size_t i = next++; i < levels.size(); i = next++) {
                reached[i] = ReachableHairs(levels[i]);
            }
        }));
    }
    for (auto& r : running) {
        r.get();
    }
    return reached;
}

} // namespace Quillmere::Authoring
