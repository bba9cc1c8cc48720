#include "platform/core/Clock.h"
#include "utilities/BallisticBezierPoint.h"
#include "utilities/Noise.h"
#include "support/Expect.h"
#include "utilities/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>

using Platform::Vector3;

using Testing::ExpectNear;

TEST(BallisticBezierPoint, EndsAndMiddleOfTheArc) {
    BallisticBezierPoint arc({0, 0, 0}, {10, 0, 0}, 4);
    struct Row {
        float t;
        Vector3 expected;
    };
    for (const Row& r : {Row{0, {0, 0, 0}}, Row{1, {10, 0, 0}}, Row{-1, {0, 0, 0}}, Row{2, {10, 0, 0}},
                         Row{0.5f, {5, 3, 0}}}) {
        ExpectNear(arc.GetPoint(r.t), r.expected);
    }
    EXPECT_EQ(arc.GetPoint(0), (Vector3{0, 0, 0})) << "exactly the start";
    EXPECT_EQ(arc.GetPoint(1), (Vector3{10, 0, 0})) << "exactly the end";
}

TEST(BallisticBezierPoint, FlatArcIsTheSegmentEasedAtBothEnds) {
    BallisticBezierPoint flat({0, 0, 0}, {1, 0, 0}, 0);
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) {
        ExpectNear(flat.GetPoint(t), {3 * t * t - 2 * t * t * t, 0, 0});
    }
}

TEST(BallisticBezierPoint, MovingTheEndMovesTheFourthControlPointToo) {
    BallisticBezierPoint arc({0, 0, 0}, {10, 0, 0}, 4);
    arc.SetEndPoint({10, 10, 0});
    // Start, start + up*4, end + up*4, end at t = 0.5: 1/8, 3/8, 3/8, 1/8.
    ExpectNear(arc.GetPoint(0.5f), Vector3{0, 0, 0} * 0.125f + Vector3{0, 4, 0} * 0.375f +
                                       Vector3{10, 14, 0} * 0.375f + Vector3{10, 10, 0} * 0.125f);
    BallisticBezierPoint withThird({0, 0, 0}, {1, 0, 0}, Vector3{5, 5, 5}, 0);
    ASSERT_TRUE(withThird.ThirdPoint().has_value());
    EXPECT_FALSE(withThird.FourthPoint().has_value());
    // A given third point is only held: the arc is still the flat one.
    ExpectNear(withThird.GetPoint(0.5f), {0.5f, 0, 0});
}

TEST(PerlinNoise, RepeatableSmoothAndWithinZeroToOne) {
    float lowest = 1;
    float highest = 0;
    for (int i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i) * 0.173f - 50;
        const float y = static_cast<float>(i % 37) * 0.31f;
        const float n = PerlinNoise(x, y);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        EXPECT_EQ(n, PerlinNoise(x, y));
        EXPECT_LT(std::abs(PerlinNoise(x + 0.001f, y) - n), 0.01f) << "no jumps between near points";
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_LT(lowest, 0.3f) << "the field is not flat";
    EXPECT_GT(highest, 0.7f);
    EXPECT_FLOAT_EQ(PerlinNoise(3, 7), 0.5f);
}

TEST(Noise, EachAxisWalksItsOwnRowScaledByItsAmplitude) {
    const Platform::Clock clock;
    Noise noise(clock, 2, {1, 0, 2});
    EXPECT_EQ(noise.GetNoise(1.3f, 0.4f), PerlinNoise(1.3f, 0.4f)) << "the frequency is not applied";
    for (float time : {0.0f, 0.37f, 1.5f, 9.25f}) {
        const Vector3 p = noise.GetNoisedPointAt(time);
        EXPECT_FLOAT_EQ(p.x, PerlinNoise(time * 2, 0));
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_FLOAT_EQ(p.z, PerlinNoise(time * 2, 2) * 2);
    }
    noise.SetFrequency(1);
    noise.SetNoiseDirection({0, 3, 0});
    EXPECT_FLOAT_EQ(noise.GetNoisedPointAt(0.8f).y, PerlinNoise(0.8f, 1) * 3);
}

TEST(Noise, ReadsTheGameTimeOfItsClockAtEachCall) {
    Platform::Clock clock;
    const Noise noise(clock, 2, {1, 0.5f, 2});
    for (double time : {0.0, 0.37, 9.25}) {
        clock.time = time;
        clock.unscaledTime = time + 100; // the game clock, not the unscaled one
        const Vector3 expected = noise.GetNoisedPointAt(static_cast<float>(time));
        EXPECT_EQ(noise.GetNoisedPoint(), expected) << time;
        EXPECT_EQ(noise.GetAppliedNoiseToPoint({1, 2, 3}), (Vector3{1, 2, 3} + expected)) << time;
    }
}

TEST(Vector2Extensions, PlacesAPointOnTheHorizontalPlane) {
    EXPECT_EQ(Vector2Extensions::AsVector3OnXZ({3, 4}), (Vector3{3, 0, 4}));
}

#include "platform/core/Engine.h"
#include "support/GameWorld.h"
#include "utilities/BallisticTrajectoryDrawer.h"

TEST(BallisticTrajectoryDrawer, DrawsTwentySpheresAlongTheArcButNoneOnTheEnd) {
    Testing::TempDir assets;
    assets.Write("project.json", R"({"scenes": ["scenes/Arc.json"]})");
    assets.Write("scenes/Arc.json", R"({"objects": [
        {"name": "From", "position": [0, 0]},
        {"name": "To", "position": [10, 0]},
        {"name": "Drawer", "components": [{"type": "BallisticTrajectoryDrawer",
            "_startPoint": "From", "_endPoint": "To", "_heightForOtherPoints": 4}]}]})");
    Testing::GameWorld::Options options;
    options.assets = assets.Path();
    Testing::GameWorld w(options);
    w.LoadScene(0);
    w.Step();
    EXPECT_TRUE(w.Engine().GetGizmos().Shapes().empty()) << "gizmos are off unless asked for";

    w.Engine().GetGizmos().SetEnabled(true);
    w.Step();
    const auto& shapes = w.Engine().GetGizmos().Shapes();
    ASSERT_EQ(shapes.size(), 20u);
    const BallisticBezierPoint arc({0, 0, 0}, {10, 0, 0}, 4);
    float t = 0;
    for (const auto& s : shapes) {
        EXPECT_EQ(s.kind, Platform::Gizmos::Kind::WireSphere);
        EXPECT_FLOAT_EQ(s.radius, 0.2f);
        ExpectNear(s.a, arc.GetPoint(t));
        t += 0.05f;
    }
    ExpectNear(shapes.front().a, {0, 0, 0});
    EXPECT_LT(shapes.back().a.x, 10.0f) << "the end point gets no sphere";

    w.Step();
    EXPECT_EQ(w.Engine().GetGizmos().Shapes().size(), 20u) << "drawn afresh each frame, not piled up";
}
