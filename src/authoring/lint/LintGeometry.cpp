/*
 * Answers the lint's questions about shapes in world space: whether two colliders overlap, and
 * where a circle just outside a ring would touch nothing. Two boxes are turned into corner lists
 * and compared by their projections on each other's edge normals, while any other pair is compared
 * by bounding boxes. The search round a ring works on collider shapes gathered beforehand, one
 * entry for each collider of an object.
 */
#include "authoring/lint/LintGeometry.h"

#include "platform/physics/BoxCollider2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quillmere::Authoring {

namespace {

// The comparisons are strict, so bounds that merely share an edge do not overlap.
bool Overlap(const Platform::Bounds2D& a, const Platform::Bounds2D& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// A box collider's corners in the world, through its object's whole transform.
std::vector<Platform::Vector2> Corners(const Platform::BoxCollider2D& box) {
    const Platform::Vector2 o = box.Offset();
    const Platform::Vector2 h{box.Size().x * 0.5f, box.Size().y * 0.5f};
    std::vector<Platform::Vector2> out;
    for (const Platform::Vector2 c : {Platform::Vector2{-h.x, -h.y}, Platform::Vector2{h.x, -h.y},
                                      Platform::Vector2{h.x, h.y}, Platform::Vector2{-h.x, h.y}}) {
        const Platform::Vector3 w = box.GetTransform().TransformPoint({o.x + c.x, o.y + c.y, 0});
        out.push_back({w.x, w.y});
    }
    return out;
}

struct Span {
    // The limits start inside out, so the first projected corner replaces both.
    float min = 1e30f;
    float max = -1e30f;
};

Span Project(const std::vector<Platform::Vector2>& shape, Platform::Vector2 axis) {
    Span s;
    for (const auto& v : shape) {
        const float d = v.x * axis.x + v.y * axis.y;
        s.min = std::min(s.min, d);
        s.max = std::max(s.max, d);
    }
    return s;
}

// Separating axes: two convex quadrilaterals overlap unless some edge normal parts them.
bool BoxesOverlap(const std::vector<Platform::Vector2>& a, const std::vector<Platform::Vector2>& b) {
    for (const auto* shape : {&a, &b}) {
        for (size_t i = 0; i < shape->size(); ++i) {
            const Platform::Vector2 p = (*shape)[i];
            const Platform::Vector2 q = (*shape)[(i + 1) % shape->size()];
            // The edge turned by a right angle. It is not scaled to length 1, which is harmless
            // because both spans stretch by the same factor and only their order is compared.
            const Platform::Vector2 axis{q.y - p.y, p.x - q.x};
            const Span sa = Project(a, axis);
            const Span sb = Project(b, axis);
            // Equality counts as parted, so boxes that only touch do not overlap, in line with the
            // bounding box test.
            if (sa.max <= sb.min || sb.max <= sa.min) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool CollidersOverlap(const Platform::Collider2D& a, const Platform::Collider2D& b) {
    const auto* boxA = dynamic_cast<const Platform::BoxCollider2D*>(&a);
    const auto* boxB = dynamic_cast<const Platform::BoxCollider2D*>(&b);
    if (boxA != nullptr && boxB != nullptr) {
        return BoxesOverlap(Corners(*boxA), Corners(*boxB));
    }
    return Overlap(a.WorldBounds(), b.WorldBounds());
}

std::optional<Platform::Vector2> Unfenced(const std::vector<WorldCollider>& ring, const std::vector<WorldCollider>& all,
                                          const Platform::Bounds2D& box, float arm, float radius) {
    constexpr float kStep = 0.02f;
    constexpr int kRays = 360;
    constexpr float kArmsBeyond = 2; // twice what a barber gets past the ring before a tap: an arm
    auto touches = [&](const std::vector<WorldCollider>& pieces, Platform::Vector2 p) {
        return std::any_of(pieces.begin(), pieces.end(), [&](const WorldCollider& c) { return Distance(p, c) <= radius; });
    };
    const Platform::Vector2 middle{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
    // Half the diagonal plus the radius: a circle centred farther out cannot touch anything inside
    // the box. A box of 6 by 8 and a radius of 0.5 give 5.5.
    const float farthest = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) / 2 + radius;
    for (int k = 0; k < kRays; ++k) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / kRays;
        const Platform::Vector2 dir{std::cos(a), std::sin(a)};
        auto at = [&](float t) { return Platform::Vector2{middle.x + dir.x * t, middle.y + dir.y * t}; };
        // Negative means no contact yet; a real contact has t above 0.
        float edge = -1;
        // Walking inwards makes the first contact the outermost one, so gaps between inner parts
        // of the ring are not taken for its outside.
        for (float t = farthest; t > 0; t -= kStep) {
            if (touches(ring, at(t))) {
                edge = t;
                break;
            }
        }
        if (edge < 0) {
            continue; // a ray that meets no ring: the ring is not closed round the middle, judged elsewhere
        }
        // With an edge at 3 and an arm of 1.5 this tests from 3.02 to about 6. The first bare
        // point ends the whole search, so a caller learns of one opening, not of each.
        for (float t = edge + kStep; t <= edge + kArmsBeyond * arm; t += kStep) {
            if (!touches(all, at(t))) {
                return at(t);
            }
        }
    }
    return std::nullopt;
}

std::vector<WorldCollider> WorldCollidersOf(const Platform::GameObject& o) {
    std::vector<WorldCollider> out;
    for (const auto* c : o.GetComponents<Platform::Collider2D>()) {
        out.push_back(c->WorldShapes());
    }
    return out;
}

} // namespace Quillmere::Authoring
