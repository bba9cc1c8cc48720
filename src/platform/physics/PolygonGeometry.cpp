#include "platform/physics/PolygonGeometry.h"

#include <cmath>
#include <cstddef>

namespace Platform::PolygonGeometry {

namespace {

float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return b2Cross(a - o, b - o); }

bool InTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

} // namespace

float SignedArea(const std::vector<b2Vec2>& p) {
    float area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        area += b2Cross(p[i], p[(i + 1) % p.size()]);
    }
    return area * 0.5f;
}

std::vector<b2Vec2> Weld(const std::vector<b2Vec2>& in, bool closed) {
    std::vector<b2Vec2> out;
    for (const b2Vec2& p : in) {
        if (out.empty() || b2DistanceSquared(out.back(), p) > b2_linearSlop * b2_linearSlop * 1.1f) {
            out.push_back(p);
        }
    }
    while (closed && out.size() > 1 && b2DistanceSquared(out.front(), out.back()) <= b2_linearSlop * b2_linearSlop * 1.1f) {
        out.pop_back();
    }
    return out;
}

bool IsConvex(const std::vector<b2Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        if (Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) {
            return false;
        }
    }
    return true;
}

std::vector<std::vector<b2Vec2>> Triangulate(const std::vector<b2Vec2>& outline) {
    std::vector<std::vector<b2Vec2>> out;
    std::vector<b2Vec2> p = outline;
    while (p.size() > 3) {
        const size_t m = p.size();
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            const b2Vec2 a = p[(i + m - 1) % m];
            const b2Vec2 b = p[i];
            const b2Vec2 c = p[(i + 1) % m];
            const float turn = Cross(a, b, c);
            if (std::abs(turn) <= MinPieceArea) {
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                break;
            }
            if (turn < 0) {
                continue;
            }
            bool blocked = false;
            for (size_t k = 0; k < m && !blocked; ++k) {
                if (k != i && k != (i + 1) % m && k != (i + m - 1) % m) {
                    blocked = InTriangle(p[k], a, b, c);
                }
            }
            if (!blocked) {
                out.push_back({a, b, c});
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
            }
        }
        if (!clipped) {
            break; // self-intersecting: keep what was cut so far
        }
    }
    if (p.size() == 3) {
        out.push_back(p);
    }
    return out;
}

} // namespace Platform::PolygonGeometry
