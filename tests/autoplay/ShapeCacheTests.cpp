// The bot's kept outlines: the same distances, to the bit, as its colliders measured afresh, worked out
// again only when something moved; and the grid over the border pieces, whose early stops change no
// answer.

#include "autoplay/ShapeCache.h"
#include "autoplay/ShavingBot.h"
#include "goal/Hairs.h"
#include "goal/Shavable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "support/FaceFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Platform::Vector2;
using Quillmere::Autoplay::OutlineGrid;
using Quillmere::Autoplay::ShapeCache;
using Quillmere::Autoplay::ShavingBot;

// Stricter than ==, which takes 0 and -0 as equal; it also accepts two NaNs of the same pattern,
// which == never does.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Points over and around the square of side 2 * reach: seeded at random, and a lattice that meets
// the pieces' corners and edges.
std::vector<Vector2> Points(float reach) {
    std::vector<Vector2> points;
    // The fixed seed gives the same points on every run, so a failure can be repeated. Together
    // with the lattice of 33 by 33 there are 3000 + 1089 = 4089 points.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> along(-reach, reach);
    for (int i = 0; i < 3000; ++i) {
        points.push_back({along(random), along(random)});
    }
    for (int i = -16; i <= 16; ++i) {
        for (int j = -16; j <= 16; ++j) {
            // With a reach of 4 the lattice step is 0.25, which a float holds exactly, so points
            // can fall right on edges and corners.
            points.push_back({reach * static_cast<float>(i) / 16, reach * static_cast<float>(j) / 16});
        }
    }
    return points;
}

// Every kind of collider, below a parent that is turned and scaled unevenly, some with offsets.
class Colliders {
public:
    // Builds the scene inside its own world, which owns the objects; the pointers kept here are
    // good for as long as this object lives.
    Colliders() {
        Platform::Scene& scene = _world.Scene();
        _parent = &scene.CreateObject("Parent");
        _parent->GetTransform().SetPosition({0.3f, -0.2f, 0});
        _parent->GetTransform().SetLocalRotation(23);
        // Uneven scale above turned children skews their shapes, so an outline worked out from
        // position and angle alone would come out wrong.
        _parent->GetTransform().SetLocalScale({1.5f, 0.75f, 1});
        const auto child = [&](const char* name, Vector2 at, float degrees) -> Platform::GameObject& {
            Platform::GameObject& o = scene.CreateObject(name, &_parent->GetTransform());
            o.GetTransform().SetLocalPosition({at.x, at.y, 0});
            o.GetTransform().SetLocalRotation(degrees);
            return o;
        };
        auto& box = child("Box", {1, 0.5f}, 31).AddComponent<Platform::BoxCollider2D>();
        box.SetSize({0.4f, 0.9f});
        box.SetOffset({0.1f, -0.05f});
        auto& circle = child("Circle", {-1, 1}, 0).AddComponent<Platform::CircleCollider2D>();
        circle.SetRadius(0.35f);
        circle.SetOffset({0.2f, 0});
        auto& notch = child("Notch", {0, -1.5f}, -70).AddComponent<Platform::PolygonCollider2D>();
        // A concave outline: the point (0.5, 0.3) cuts down between the corners (1, 1) and (0, 1),
        // so a measure to the convex hull would differ inside the notch.
        notch.SetPoints({{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.3f}, {0, 1}});
        auto& rim = child("Rim", {-1.5f, -0.5f}, 12).AddComponent<Platform::EdgeCollider2D>();
        // An open line with no inside, unlike the other three.
        rim.SetPoints({{0, 0}, {0.6f, 0.4f}, {1.2f, 0.1f}});
        // Tests pick colliders by this order: 0 is the box, 1 the circle, 2 the notch, 3 the rim.
        _colliders = {&box, &circle, &notch, &rim};
        _world.Step();
    }

    Testing::TestWorld& World() { return _world; }
    Platform::Transform& Parent() { return _parent->GetTransform(); }
    const std::vector<Platform::Collider2D*>& All() const { return _colliders; }

private:
    Testing::TestWorld _world;
    Platform::GameObject* _parent = nullptr;
    std::vector<Platform::Collider2D*> _colliders;
};

// The points where a kept outline and a fresh measure differ, or where its floor rises above it.
std::string Disagreements(ShapeCache& cache, const std::vector<Platform::Collider2D*>& colliders,
                          const std::vector<Vector2>& points) {
    std::string found;
    int count = 0;
    for (size_t i = 0; i < colliders.size(); ++i) {
        // The index is the collider's slot in the cache, so a collider keeps its outline from look
        // to look as long as the list keeps its order.
        const ShapeCache::Outline& outline = cache.Of(i, *colliders[i]);
        for (const Vector2 p : points) {
            const float kept = ShapeCache::Nearest(outline, p);
            const float fresh = ShavingBot::DistanceTo(*colliders[i], p);
            const float floor = ShapeCache::Floor(outline, p);
            // Written as a negated <= so that a NaN on either side counts as a disagreement; floor
            // > kept would let it through.
            if (!SameBits(kept, fresh) || !(floor <= kept)) {
                // Counts each bad point but describes just the first three, to keep the failure
                // readable.
                if (++count <= 3) {
                    found += fmt::format("{} at ({}, {}): kept {} fresh {} floor {}; ",
                                         colliders[i]->GetGameObject().Name(), p.x, p.y, kept, fresh, floor);
                }
            }
        }
    }
    // Agreement gives an empty string, so callers compare with "" and a failure prints the points
    // themselves.
    return count == 0 ? "" : fmt::format("{} points: {}", count, found);
}

} // namespace

TEST(ShapeCache, AKeptOutlineMeasuresToTheBitWhatItsColliderMeasuresAfresh) {
    Colliders c;
    ShapeCache cache;
    cache.Look();
    EXPECT_EQ(Disagreements(cache, c.All(), Points(4)), "");
    // One outline worked out per collider, however many points were measured against it.
    EXPECT_EQ(cache.Computed(), c.All().size());
    // With no shapes there is nothing to be near, so the distance is infinite and never wins a
    // minimum.
    EXPECT_TRUE(std::isinf(ShapeCache::Nearest(std::vector<Platform::ColliderShape>{}, {0, 0})));
}

// What moves is measured where it now is, at the next look; what stands still is never worked out again.
TEST(ShapeCache, WhatStandsStillIsWorkedOutOnceAndWhatMovesAgainAtTheNextLook) {
    struct Move {
        const char* name;
        std::function<void(Colliders&)> apply;
        // Counted on top of the first four: moving one child makes 4 + 1 = 5, and moving the
        // parent makes 4 + 4 = 8, since the four colliders hang below it.
        size_t again; // outlines worked out again
    };
    const std::vector<Move> moves = {
        {"nothing", [](Colliders&) {}, 0},
        {"one object", [](Colliders& c) { c.All()[2]->GetTransform().SetLocalPosition({0.2f, -1.1f, 0}); }, 1},
        {"one object turned", [](Colliders& c) { c.All()[0]->GetTransform().Rotate(5); }, 1},
        {"their parent", [](Colliders& c) { c.Parent().SetPosition({-0.4f, 0.9f, 0}); }, 4},
        {"their parent scaled", [](Colliders& c) { c.Parent().SetLocalScale({0.5f, 2, 1}); }, 4},
    };
    const std::vector<Vector2> points = Points(4);
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        // New colliders and a new cache for each move, so the count starts from nothing.
        Colliders c;
        ShapeCache cache;
        // Five looks with physics steps between them; the count must still be four afterwards, so
        // neither a look nor a step may by itself make an outline stale.
        for (int look = 0; look < 5; ++look) {
            cache.Look();
            c.World().Step();
            EXPECT_EQ(Disagreements(cache, c.All(), points), "");
        }
        EXPECT_EQ(cache.Computed(), c.All().size()) << "standing still, each once";
        move.apply(c);
        // No physics step comes between the move and this look, so the cache has to notice the
        // change without one.
        cache.Look();
        EXPECT_EQ(Disagreements(cache, c.All(), points), "");
        EXPECT_EQ(cache.Computed(), c.All().size() + move.again);
    }
}

// Slot 0 is given three different colliders in turn. A cache that trusted the slot number alone
// would answer for the box each time.
TEST(ShapeCache, ACollidersOwnerTakenForAnotherIsMeasuredAsTheOther) {
    Colliders c;
    ShapeCache cache;
    cache.Look();
    const Vector2 p{0.5f, 0.5f};
    EXPECT_TRUE(SameBits(ShapeCache::Nearest(cache.Of(0, *c.All()[0]), p), ShavingBot::DistanceTo(*c.All()[0], p)));
    // The same place given to another owner in the same look.
    EXPECT_TRUE(SameBits(ShapeCache::Nearest(cache.Of(0, *c.All()[1]), p), ShavingBot::DistanceTo(*c.All()[1], p)));
    cache.Look();
    EXPECT_TRUE(SameBits(ShapeCache::Nearest(cache.Of(0, *c.All()[2]), p), ShavingBot::DistanceTo(*c.All()[2], p)));
}

// A cut hair is flung away by the physics (a rewarded one always is): each look measures it where it flies.
TEST(ShapeCache, ACutHairIsMeasuredWhereItIsFlung) {
    Testing::FaceFixture f(Testing::FaceFixture::Hairs{{{0.5f, 0.5f}, std::nullopt, true}, {{-1, 1.5f}}});
    f.World().Step();
    f.WireAndStart();
    Shavable& hair = f.Hair(0);
    const auto* collider = hair.GetGameObject().GetComponent<Platform::Collider2D>();
    ASSERT_NE(collider, nullptr);
    ShapeCache cache;
    const std::vector<Vector2> points = Points(3);
    // Copied before the hair is dropped, as the later checks measure how far it has gone from
    // here.
    const Vector2 start = hair.GetTransform().Position().XY();
    cache.Look();
    const float before = ShapeCache::Nearest(cache.Of(0, hair), start);
    EXPECT_EQ(before, 0) << "on the hair";

    hair.Drop();
    std::string disagreements;
    // Ends at the first disagreement: the inner break leaves the points, and the text it set stops
    // the frames.
    for (int frame = 0; frame < 40 && disagreements.empty(); ++frame) {
        f.World().Step();
        // The look must follow the step. Taken before it, the outline would show last frame's
        // place while the collider is measured at the new one.
        cache.Look();
        const ShapeCache::Outline& outline = cache.Of(0, hair);
        for (const Vector2 p : points) {
            if (!SameBits(ShapeCache::Nearest(outline, p), ShavingBot::DistanceTo(*collider, p))) {
                disagreements = fmt::format("frame {} at ({}, {})", frame, p.x, p.y);
                break;
            }
        }
    }
    EXPECT_EQ(disagreements, "");
    // This and the next two checks make sure there was movement to follow; a hair that stayed put
    // would agree in every frame and prove nothing.
    EXPECT_GT((hair.GetTransform().Position().XY() - start).Magnitude(), 0.1f) << "the hair was flung";
    // Slot 0 is the only one asked for, so a count above 5 means this one outline was worked out
    // again and again during the flight.
    EXPECT_GT(cache.Computed(), 5u) << "its outline followed it";
    EXPECT_GT(ShapeCache::Nearest(cache.Of(0, hair), start), 0) << "it has left where it stood";
}

// A ring of border pieces, some turned, as the levels have them, and a point's answers from its grid
// cell against those of every piece.
TEST(OutlineGrid, ItsEarlyStopsGiveWhatEveryPieceGives) {
    Testing::TestWorld world;
    Platform::Scene& scene = world.Scene();
    std::vector<Platform::Collider2D*> pieces;
    for (int i = 0; i < 40; ++i) {
        const float a = static_cast<float>(i) * 2 * Platform::Mathf::Pi / 40;
        Platform::GameObject& o = scene.CreateObject(fmt::format("Piece {}", i));
        o.GetTransform().SetPosition({3 * std::cos(a), 2.5f * std::sin(a), 0});
        // Each piece turns with its angle on the ring plus 0, 10 or 20 degrees. Piece 10 sits at
        // 90 degrees, at about (0, 2.5), and is turned by 90 + 10 = 100.
        o.GetTransform().SetLocalRotation(a * Platform::Mathf::Rad2Deg + static_cast<float>(i % 3) * 10);
        // Every fourth piece is a polygon, which makes 10 polygons and 30 boxes.
        if (i % 4 == 0) {
            o.AddComponent<Platform::PolygonCollider2D>().SetPoints({{-0.3f, -0.1f}, {0.3f, -0.1f}, {0.2f, 0.2f}, {-0.2f, 0.1f}});
            pieces.push_back(o.GetComponent<Platform::Collider2D>());
        } else {
            auto& box = o.AddComponent<Platform::BoxCollider2D>();
            box.SetSize({0.25f, 0.5f});
            pieces.push_back(&box);
        }
    }
    world.Step();
    ShapeCache cache;
    cache.Look();
    std::vector<const ShapeCache::Outline*> outlines;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The grid works on pointers to the cache's outlines, so these must stay valid while later
        // slots are filled, and the cache must outlive the grid's use. They are gathered under a
        // single look.
        outlines.push_back(&cache.Of(i, *pieces[i]));
    }
    OutlineGrid grid;
    grid.Reset(outlines);
    ASSERT_EQ(grid.All().size(), outlines.size());

    int wrong = 0;
    std::string first;
    size_t asked = 0;
    size_t inside = 0;
    const auto note = [&](bool ok, const std::string& what) {
        // Counts failures but keeps the text of the first, as thousands of points with 40 pieces
        // each would flood the output. The count rises only when a check fails, because && skips
        // it otherwise.
        if (!ok && wrong++ == 0) {
            first = what;
        }
    };
    for (const Vector2 p : Points(4)) {
        const std::vector<OutlineGrid::Near>& order = grid.Around(p);
        // A cell lists even its far pieces; the saving comes from stopping early and not from
        // leaving pieces out.
        note(order.size() == outlines.size(), fmt::format("({}, {}) has {} pieces", p.x, p.y, order.size()));
        // Rising floors are what allow the early stop: once a floor reaches the best distance so
        // far, no later piece can be nearer.
        note(std::is_sorted(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.floor < b.floor; }),
             fmt::format("({}, {}) out of order", p.x, p.y));
        float every = std::numeric_limits<float>::max();
        for (const OutlineGrid::Near& n : order) {
            const float exact = ShapeCache::Nearest(*n.outline, p);
            // The cell's floor has to hold for every point in the cell, so it may be lower than
            // the floor for this point, which in turn may not exceed the true distance. A floor
            // too high would let a search stop before the nearest piece.
            note(n.floor <= ShapeCache::Floor(*n.outline, p) && ShapeCache::Floor(*n.outline, p) <= exact,
                 fmt::format("({}, {}): floors {} and {} over {}", p.x, p.y, n.floor, ShapeCache::Floor(*n.outline, p), exact));
            every = std::min(every, exact);
        }
        note(SameBits(OutlineGrid::Nearest(order, p), every),
             fmt::format("({}, {}): nearest {} not {}", p.x, p.y, OutlineGrid::Nearest(order, p), every));
        // The ungrouped list must give the same answer through the same search.
        note(SameBits(OutlineGrid::Nearest(grid.All(), p), every), "the whole list");
        // Around the barber's reach, and the very distance itself.
        for (const float limit : {0.05f, 0.3f, 0.8f, every}) {
            // The comparison is strict: when the limit is the nearest distance itself, the answer
            // must be no.
            note(OutlineGrid::FartherThan(order, p, limit) == (every > limit),
                 fmt::format("({}, {}) farther than {}: nearest {}", p.x, p.y, limit, every));
        }
        // How many pieces the early stop measures for the barber's reach, inside the ring.
        if (std::abs(p.x) < 2 && std::abs(p.y) < 1.5f) {
            ++inside;
            // With a limit of 0.3, pieces whose floor is higher can't matter, so those at or below
            // it are the ones to measure.
            asked += static_cast<size_t>(std::count_if(order.begin(), order.end(), [](const auto& n) { return n.floor <= 0.3f; }));
        }
    }
    EXPECT_EQ(wrong, 0) << first;
    ASSERT_GT(inside, 0u);
    // A quarter of 40 is 10, so on average fewer than ten pieces may need measuring at a point
    // inside the ring.
    EXPECT_LT(asked, inside * outlines.size() / 4) << "inside the ring the cells spare most of the pieces";
}
