/*
 * Plane geometry for outlines, in functions that keep no state. A polygon is a list of corners
 * whose last one joins back to the first. Area measures in the template's space; the others answer
 * in the units they are given.
 */
#include "authoring/layout/Geometry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace Quillmere::Authoring::LayoutParts {

double Dist(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Goes through decimal text, so the stored binary value decides: 2.675 is held slightly below
// itself and gives 2.67 at two digits.
double Round(double v, int digits) { return std::strtod(fmt::format("{:.{}f}", v, digits).c_str(), nullptr); }

double Degrees(double radians) { return radians * (180.0 / std::numbers::pi); }
double Radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

// Walks the edges once, as `want` only grows. On a unit square with `count` 8, point 3 wants 1.5:
// one edge is walked, so it lies halfway along the second. A point exactly on a corner takes the
// tangent of the edge ending there.
std::vector<Along> Resample(const std::vector<P>& poly, int count) {
    std::vector<double> lengths;
    double total = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        lengths.push_back(Dist(poly[i], poly[(i + 1) % poly.size()]));
        total += lengths.back();
    }
    std::vector<Along> out;
    size_t k = 0;
    double walked = 0;
    for (int n = 0; n < count; ++n) {
        const double want = total * n / count;
        while (k + 1 < lengths.size() && walked + lengths[k] < want) {
            walked += lengths[k];
            ++k;
        }
        const P a = poly[k];
        const P b = poly[(k + 1) % poly.size()];
        const double t = (want - walked) / lengths[k];
        out.push_back({{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, {(b.x - a.x) / lengths[k], (b.y - a.y) / lengths[k]}});
    }
    return out;
}

// Counts the edges crossed by a ray towards greater x; an odd count is inside. Level edges fail
// the first test, so the division never meets a zero height.
bool Inside(const std::vector<P>& poly, P p) {
    bool hit = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i];
        const P b = poly[(i + 1) % poly.size()];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            hit = !hit;
        }
    }
    return hit;
}

double DistanceToPolyline(const std::vector<P>& poly, P p) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i];
        const P b = poly[(i + 1) % poly.size()];
        const P ab{b.x - a.x, b.y - a.y};
        // Clamped to 0..1 so that the nearest point stays on the edge, not on its extension.
        const double t =
            std::max(0.0, std::min(1.0, ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (std::pow(ab.x, 2) + std::pow(ab.y, 2))));
        best = std::min(best, Dist(p, {a.x + ab.x * t, a.y + ab.y * t}));
    }
    return best;
}

double Area(const std::vector<P>& outline, const Frame& frame) {
    double area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const P a = frame(outline[i]);
        const P b = frame(outline[(i + 1) % outline.size()]);
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

} // namespace Quillmere::Authoring::LayoutParts
