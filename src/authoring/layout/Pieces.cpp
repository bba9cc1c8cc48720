/*
 * Builds the border of a level: the ring along the face outline, the spurs reaching in from it and
 * the fence beyond it, and measures distances to placed pieces. Ring and MakeSpur sample the
 * outline in picture pixels, turn points into world units with the frame and hand them to
 * MakePiece, which rounds them. FenceObjects starts from such finished pieces, so it works equally
 * for a fresh ring and for one read from a template. Which side is outward depends on the sign of
 * the area, so outlines and rings may run either way round.
 */
#include "authoring/layout/Pieces.h"

#include "authoring/layout/LevelLayout.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace Quillmere::Authoring::LayoutParts {

namespace {

Json LooseBody(Json collider) {
    return Json::array({Json{{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}, {"_gravityScale", 0}}, std::move(collider),
                        Json{{"type", "LooseTrigger"}, {"_layer", Json::array({"Cutter"})}}});
}

// Outward is right of the walk round a counter-clockwise outline, left of a clockwise one.
P Outward(double area, double wx, double wy) { return area > 0 ? P{wy, -wx} : P{-wy, wx}; }

// The middle is the mean of the piece positions. The area is twice the signed one, positive for a
// counter-clockwise ring; only its sign is used, so it is not halved.
struct RingShape {
    P middle;
    double area = 0;
};

// For a ring at (0,0), (1,0), (1,1), (0,1) the cross products are 0, 1, 1, 0, giving an area of 2
// and a middle of (0.5, 0.5). The index wraps, so the last piece is joined to the first.
RingShape ShapeOf(const std::vector<Piece>& ring) {
    RingShape s;
    for (size_t i = 0; i < ring.size(); ++i) {
        const P a = ring[i].position;
        const P b = ring[(i + 1) % ring.size()].position;
        s.middle = {s.middle.x + a.x / static_cast<double>(ring.size()), s.middle.y + a.y / static_cast<double>(ring.size())};
        s.area += a.x * b.y - b.x * a.y;
    }
    return s;
}

// Each piece's outer edge, halfway along: outward is right of the walk round a counter-clockwise ring.
std::vector<P> OuterEdges(const std::vector<Piece>& ring, double area) {
    std::vector<P> edge;
    for (const auto& p : ring) {
        // An unturned piece at (0, -2) in a counter-clockwise ring has the normal (0, -1), so its
        // outer edge lies half a height out, at (0, -2.15).
        const double a = Radians(p.rotation);
        const P normal = area > 0 ? P{std::sin(a), -std::cos(a)} : P{-std::sin(a), std::cos(a)};
        edge.push_back({Round(p.position.x + normal.x * kPieceHeight / 2, 3), Round(p.position.y + normal.y * kPieceHeight / 2, 3)});
    }
    return edge;
}

// Pushes the edge points away from the middle by the fence's reach: with the middle at (0, 0), (0,
// -2.15) goes to (0, -5.15).
std::vector<P> FarEdges(const std::vector<P>& edge, P middle) {
    std::vector<P> far;
    for (const P e : edge) {
        const double d = Dist(e, middle);
        far.push_back({Round(e.x + (e.x - middle.x) / d * kFenceReach, 3), Round(e.y + (e.y - middle.y) / d * kFenceReach, 3)});
    }
    return far;
}

} // namespace

// Rounding happens here, before anything is measured, so that the distance checks and the fence
// see the same numbers as the written file.
Piece MakePiece(const std::string& name, P position, double rotation) {
    return {name, {Round(position.x, 3), Round(position.y, 3)}, Round(rotation, 1)};
}

Json PieceObject(const Piece& p) {
    return Json{{"name", p.name},
                {"rotation", p.rotation},
                {"layer", "Border"},
                {"position", Json::array({p.position.x, p.position.y})},
                {"components", LooseBody(Json{{"type", "BoxCollider2D"}, {"_size", Json::array({kPieceWidth, kPieceHeight})}})}};
}

// The corners go round the piece in order, as a polygon test needs. At 90 degrees the first
// offset, (-0.225, -0.15), turns into (0.15, -0.225).
std::vector<P> PieceQuad(const Piece& p) {
    const double a = Radians(p.rotation);
    const double hx = kPieceWidth / 2;
    const double hy = kPieceHeight / 2;
    const double c = std::cos(a);
    const double s = std::sin(a);
    std::vector<P> out;
    for (const P uv : {P{-hx, -hy}, P{hx, -hy}, P{hx, hy}, P{-hx, hy}}) {
        out.push_back({p.position.x + c * uv.x - s * uv.y, p.position.y + s * uv.x + c * uv.y});
    }
    return out;
}

// The inside test is needed because the distance to the outline of a piece is above 0 for a point
// within it. With no pieces the result is infinity, which passes a minimum distance check.
double DistanceToPieces(const std::vector<Piece>& pieces, P q) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& p : pieces) {
        const auto quad = PieceQuad(p);
        if (Inside(quad, q)) {
            return 0.0;
        }
        best = std::min(best, DistanceToPolyline(quad, q));
    }
    return best;
}

// The tangent's y is flipped before the angle is taken: one running down the picture, (0, 1),
// becomes (0, -1) in the world and gives -90 degrees.
std::vector<Piece> Ring(const std::vector<P>& outline, const Frame& frame, int count, double outward) {
    const double area = Area(outline, frame);
    std::vector<Piece> pieces;
    int n = 0;
    for (const auto& [px, t] : Resample(outline, count)) {
        const P w = frame(px);
        const double wx = t.x;
        const double wy = -t.y; // the picture's y runs down
        const P normal = Outward(area, wx, wy);
        pieces.push_back(MakePiece(fmt::format("Piece {}", n++), {w.x + normal.x * outward, w.y + normal.y * outward},
                                   Degrees(std::atan2(wy, wx))));
    }
    return pieces;
}

std::vector<Piece> MakeSpur(const std::vector<P>& outline, const Frame& frame, const Spur& spur, size_t first) {
    // The place is cut down to a whole step: 0.25 gives place 100 of 400. The remainder brings 1.0
    // back to place 0 instead of reading past the end.
    const auto along = Resample(outline, kSpurPlaces)[static_cast<size_t>(spur.at * kSpurPlaces) % kSpurPlaces];
    const double area = Area(outline, frame);
    const double wx = along.tangent.x;
    const double wy = -along.tangent.y;
    // The opposite of Outward, so spurs point into the face whichever way the outline runs.
    const P in = area > 0 ? P{-wy, wx} : P{wy, -wx};
    const P w = frame(along.p);
    const double rotation = Degrees(std::atan2(in.y, in.x));
    std::vector<Piece> out;
    // The distances from the outline point are 0.24, 0.64, 1.04 and so on. Pieces lie lengthwise
    // along the spur and are 0.45 long against a step of 0.4, so neighbours overlap slightly and
    // leave no gap.
    for (int k = 0; k < spur.depth; ++k) {
        out.push_back(MakePiece(fmt::format("Piece {}", first + static_cast<size_t>(k)),
                                {w.x + in.x * kSpurStep * (k + kSpurFirstStep), w.y + in.y * kSpurStep * (k + kSpurFirstStep)},
                                rotation));
    }
    return out;
}

std::vector<Json> FenceObjects(const std::vector<Piece>& ring, const std::string& file) {
    if (ring.size() < 3) {
        throw LayoutError(fmt::format("{}: 'Borders': a fence wants a ring of 3 pieces or more, not {}", file, ring.size()));
    }
    const auto [middle, area] = ShapeOf(ring);
    const std::vector<P> edge = OuterEdges(ring, area);
    const std::vector<P> far = FarEdges(edge, middle);
    std::vector<Json> out;
    for (size_t i = 0; i < edge.size(); ++i) {
        const size_t j = (i + 1) % edge.size();
        // The rays must turn one way round the middle, each a little: else the pieces would cross.
        const double turn = (edge[i].x - middle.x) * (edge[j].y - middle.y) - (edge[i].y - middle.y) * (edge[j].x - middle.x);
        // The turn has the sign of the ring's direction when the walk goes forward, so the product
        // is positive for both directions. Zero is refused as well: two edges on one ray would
        // give a piece without width, and a ring without area has no outward side.
        if (turn * area <= 0) {
            throw LayoutError(fmt::format("{}: 'Borders': the ring turns back at {} as seen from its middle ({:.2f}, {:.2f}): "
                                          "no fence can be laid beyond it",
                                          file, ring[j].name, middle.x, middle.y));
        }
        Json points = Json::array();
        // Out along one ray and back along the other: this order keeps the sides from crossing.
        // The next piece reuses edge[j] and far[j], so the shared side is exactly equal in both.
        for (const P q : {edge[i], edge[j], far[j], far[i]}) {
            points.push_back(Json::array({q.x, q.y}));
        }
        // No position is written, so the points are in the same coordinates as the ring pieces'
        // positions. The name is the one FenceTemplate looks for when it removes an old fence.
        out.push_back(Json{{"name", fmt::format("{} {}", kFenceName, i)},
                           {"layer", "Border"},
                           {"components", LooseBody(Json{{"type", "PolygonCollider2D"}, {"_points", std::move(points)}})}});
    }
    return out;
}

} // namespace Quillmere::Authoring::LayoutParts
