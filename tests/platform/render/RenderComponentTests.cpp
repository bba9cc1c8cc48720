#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"

#include "support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Platform;

namespace {

void ExpectBounds(const Bounds2D& b, Vector2 min, Vector2 max, const std::string& what) {
    EXPECT_NEAR(b.min.x, min.x, 1e-4f) << what;
    EXPECT_NEAR(b.min.y, min.y, 1e-4f) << what;
    EXPECT_NEAR(b.max.x, max.x, 1e-4f) << what;
    EXPECT_NEAR(b.max.y, max.y, 1e-4f) << what;
}

struct SpriteBoundsRow {
    std::string what;
    Vector3 position;
    Vector3 scale;
    float rotation;
    bool flipX;
    bool flipY;
    Vector2 min;
    Vector2 max;
};

TEST(SpriteRendererTest, BoundsAreTheSpritesWorldSizeThroughTheTransform) {
    Testing::TestWorld w;
    // 200 x 100 pixels at 100 per unit: 2 x 1 world units.
    Sprite sprite;
    sprite.pixelWidth = 200;
    sprite.pixelHeight = 100;
    const std::vector<SpriteBoundsRow> rows = {
        {"plain", {0, 0}, {1, 1, 1}, 0, false, false, {-1, -0.5f}, {1, 0.5f}},
        {"moved", {3, 4}, {1, 1, 1}, 0, false, false, {2, 3.5f}, {4, 4.5f}},
        {"scaled", {3, 4}, {2, 3, 1}, 0, false, false, {1, 2.5f}, {5, 5.5f}},
        {"mirrored by scale", {3, 4}, {-2, -3, 1}, 0, false, false, {1, 2.5f}, {5, 5.5f}},
        {"flipped", {3, 4}, {2, 3, 1}, 0, true, true, {1, 2.5f}, {5, 5.5f}},
        {"quarter turn", {0, 0}, {1, 1, 1}, 90, false, false, {-0.5f, -1}, {0.5f, 1}},
    };
    for (const auto& row : rows) {
        auto& r = w.Scene().CreateObject(row.what).AddComponent<SpriteRenderer>();
        r.SetSprite(&sprite);
        r.SetFlipX(row.flipX);
        r.SetFlipY(row.flipY);
        r.GetTransform().SetPosition(row.position);
        r.GetTransform().SetLocalScale(row.scale);
        r.GetTransform().SetRotation(row.rotation);
        ExpectBounds(r.WorldBounds(), row.min, row.max, row.what);
    }
}

TEST(SpriteRendererTest, ParentScaleCountsAndNoSpriteIsAPoint) {
    Testing::TestWorld w;
    Sprite sprite;
    sprite.pixelWidth = 100;
    sprite.pixelHeight = 100;
    GameObject& parent = w.Scene().CreateObject("Parent");
    parent.GetTransform().SetLocalScale({4, 2, 1});
    parent.GetTransform().SetPosition({10, 0});
    auto& r = w.Scene().CreateObject("Child", &parent.GetTransform()).AddComponent<SpriteRenderer>();
    r.GetTransform().SetLocalPosition({1, 1});
    ExpectBounds(r.WorldBounds(), {14, 2}, {14, 2}, "no sprite");
    r.SetSprite(&sprite);
    ExpectBounds(r.WorldBounds(), {12, 1}, {16, 3}, "parent scale");
}

struct LineRow {
    std::string what;
    bool useWorldSpace;
    std::vector<Vector3> expected;
    Vector2 min;
    Vector2 max;
};

TEST(LineRendererTest, PointsAreLocalToTheObjectUnlessInWorldSpace) {
    Testing::TestWorld w;
    const std::vector<LineRow> rows = {
        // Object at (10, 0), scale 2, a quarter turn: local (1, 0) lands at (10, 2).
        {"local", false, {{10, 2}, {8, 0}, {10, 0, 3}}, {7.9f, -0.1f}, {10.1f, 2.1f}},
        {"world", true, {{1, 0}, {0, 1}, {0, 0, 3}}, {-0.1f, -0.1f}, {1.1f, 1.1f}},
    };
    for (const auto& row : rows) {
        auto& line = w.Scene().CreateObject(row.what).AddComponent<LineRenderer>();
        line.GetTransform().SetPosition({10, 0});
        line.GetTransform().SetLocalScale({2, 2, 1});
        line.GetTransform().SetRotation(90);
        line.SetUseWorldSpace(row.useWorldSpace);
        line.SetPositions({{1, 0}, {0, 1}, {0, 0, 3}});
        EXPECT_EQ(line.PositionCount(), 3);
        const std::vector<Vector3> world = line.WorldPositions();
        ASSERT_EQ(world.size(), row.expected.size()) << row.what;
        for (size_t i = 0; i < world.size(); ++i) {
            EXPECT_NEAR(world[i].x, row.expected[i].x, 1e-4f) << row.what << " " << i;
            EXPECT_NEAR(world[i].y, row.expected[i].y, 1e-4f) << row.what << " " << i;
            EXPECT_NEAR(world[i].z, row.expected[i].z, 1e-4f) << row.what << " " << i;
        }
        // The wider end, 0.2, grows the box by 0.1 on every side.
        line.SetStartWidth(0.2f);
        ExpectBounds(line.WorldBounds(), row.min, row.max, row.what);
    }
}

// Bounds and points are kept between asks (the visibility check asks every frame): whatever
// changes after one ask shows in the next, be it a parent's move, a point, a width, the space or
// the sprite.
TEST(RendererBoundsTest, KeptBoundsFollowEveryChangeAfterTheyWereAsked) {
    Testing::TestWorld w;
    Sprite wide;
    wide.pixelWidth = 200;
    wide.pixelHeight = 100;
    Sprite square;
    square.pixelWidth = 100;
    square.pixelHeight = 100;
    GameObject& parent = w.Scene().CreateObject("Parent");
    auto& sprite = w.Scene().CreateObject("Sprite", &parent.GetTransform()).AddComponent<SpriteRenderer>();
    sprite.SetSprite(&wide);
    auto& line = w.Scene().CreateObject("Line", &parent.GetTransform()).AddComponent<LineRenderer>();
    line.SetPositions({{0, 0}, {2, 0}});
    line.SetStartWidth(0.2f);
    line.SetEndWidth(0.2f);
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector2 spriteMin, spriteMax, lineMin, lineMax;
    };
    const Step steps[] = {
        {"as made", [] {}, {-1, -0.5f}, {1, 0.5f}, {-0.1f, -0.1f}, {2.1f, 0.1f}},
        {"parent moved", [&] { parent.GetTransform().SetPosition({10, 0}); }, {9, -0.5f}, {11, 0.5f}, {9.9f, -0.1f},
         {12.1f, 0.1f}},
        {"a point moved", [&] { line.SetPosition(1, {4, 0}); }, {9, -0.5f}, {11, 0.5f}, {9.9f, -0.1f}, {14.1f, 0.1f}},
        {"wider", [&] { line.SetStartWidth(1.0f); }, {9, -0.5f}, {11, 0.5f}, {9.5f, -0.5f}, {14.5f, 0.5f}},
        {"in world space", [&] { line.SetUseWorldSpace(true); }, {9, -0.5f}, {11, 0.5f}, {-0.5f, -0.5f}, {4.5f, 0.5f}},
        {"a world point moved", [&] { line.SetPosition(0, {-2, 0}); }, {9, -0.5f}, {11, 0.5f}, {-2.5f, -0.5f},
         {4.5f, 0.5f}},
        {"back in local space", [&] { line.SetUseWorldSpace(false); }, {9, -0.5f}, {11, 0.5f}, {7.5f, -0.5f},
         {14.5f, 0.5f}},
        {"another sprite", [&] { sprite.SetSprite(&square); }, {9.5f, -0.5f}, {10.5f, 0.5f}, {7.5f, -0.5f},
         {14.5f, 0.5f}},
        {"parent turned", [&] { parent.GetTransform().SetRotation(90); }, {9.5f, -0.5f}, {10.5f, 0.5f}, {9.5f, -2.5f},
         {10.5f, 4.5f}},
    };
    for (const Step& step : steps) {
        step.change();
        ExpectBounds(sprite.WorldBounds(), step.spriteMin, step.spriteMax, std::string("sprite, ") + step.what);
        ExpectBounds(line.WorldBounds(), step.lineMin, step.lineMax, std::string("line, ") + step.what);
        ExpectBounds(line.WorldBounds(), step.lineMin, step.lineMax, std::string("line asked again, ") + step.what);
    }
}

TEST(LineRendererTest, PositionsAreSetOneByOneAndCheckedByIndex) {
    Testing::TestWorld w;
    auto& line = w.Scene().CreateObject("Line").AddComponent<LineRenderer>();
    EXPECT_EQ(line.PositionCount(), 0);
    EXPECT_FLOAT_EQ(line.StartWidth(), 0.1f);
    EXPECT_FALSE(line.UseWorldSpace());
    line.SetPositionCount(2);
    line.SetPosition(1, {5, 6, 7});
    EXPECT_EQ(line.GetPosition(0), (Vector3{0, 0, 0}));
    EXPECT_EQ(line.GetPosition(1), (Vector3{5, 6, 7}));
    EXPECT_THROW(line.GetPosition(2), std::out_of_range);
    EXPECT_THROW(line.SetPosition(-1, {}), std::out_of_range);
    line.SetPositionCount(1);
    EXPECT_EQ(line.PositionCount(), 1);
    EXPECT_THROW(line.GetPosition(1), std::out_of_range);
}

class TrailTest : public ::testing::Test {
protected:
    static constexpr float Delta = 0.1f;

    TrailTest() {
        trail.SetTrailTime(0.25f);
        trail.SetStartWidth(0.4f);
        trail.SetEndWidth(0);
    }

    // One frame with the object at x = `x`.
    void FrameAt(float x) {
        trail.GetTransform().SetPosition({x, 0});
        w.Step(1, Delta);
    }
    std::vector<float> SampleXs() const {
        std::vector<float> xs;
        for (const TrailSample& s : trail.Samples()) {
            xs.push_back(s.point.x);
        }
        return xs;
    }

    Testing::TestWorld w;
    TrailRenderer& trail = w.Scene().CreateObject("Trail").AddComponent<TrailRenderer>();
};

TEST_F(TrailTest, TakesASampleEachFrameAndDropsItAfterItsTime) {
    EXPECT_TRUE(trail.Emitting());
    FrameAt(1);
    FrameAt(2);
    EXPECT_EQ(SampleXs(), (std::vector<float>{1, 2}));
    EXPECT_NEAR(trail.Samples().back().time - trail.Samples().front().time, Delta, 1e-6);
    FrameAt(3);
    EXPECT_EQ(SampleXs(), (std::vector<float>{1, 2, 3}));
    // 0.3 s after the first sample, more than its 0.25 s.
    FrameAt(4);
    EXPECT_EQ(SampleXs(), (std::vector<float>{2, 3, 4}));
    FrameAt(5);
    EXPECT_EQ(SampleXs(), (std::vector<float>{3, 4, 5}));
    // Half the wider width on every side, around the samples and the object.
    trail.GetTransform().SetPosition({6, 0});
    ExpectBounds(trail.WorldBounds(), {2.8f, -0.2f}, {6.2f, 0.2f}, "trail");
}

// The bounds are kept as samples come and go; they must be those of the samples there are now,
// however the object went back and forth, stopped emitting, or was cleared.
TEST_F(TrailTest, BoundsAreThoseOfTheSamplesThereAreNow) {
    const auto expected = [this] {
        Bounds2D b{trail.GetTransform().Position().XY(), trail.GetTransform().Position().XY()};
        for (const TrailSample& s : trail.Samples()) {
            b.min = {std::min(b.min.x, s.point.x), std::min(b.min.y, s.point.y)};
            b.max = {std::max(b.max.x, s.point.x), std::max(b.max.y, s.point.y)};
        }
        return Bounds2D{b.min - Vector2{0.2f, 0.2f}, b.max + Vector2{0.2f, 0.2f}};
    };
    const std::vector<Vector2> path = {{1, 0},  {5, 2},  {2, -3}, {2, -3}, {-4, 1}, {3, 3},  {0, 0},
                                       {6, -1}, {6, -1}, {-2, 4}, {1, -5}, {4, 4},  {-3, -2}, {0, 1}};
    for (size_t i = 0; i < path.size(); ++i) {
        if (i == 9) {
            trail.SetEmitting(false);
        } else if (i == 11) {
            trail.SetEmitting(true);
        } else if (i == 12) {
            trail.Clear();
        }
        trail.GetTransform().SetPosition({path[i].x, path[i].y});
        w.Step(1, Delta);
        const Bounds2D want = expected();
        ExpectBounds(trail.WorldBounds(), want.min, want.max, "after step " + std::to_string(i));
    }
    // A long wander, so that many samples come and go, and a long straight run, where the oldest
    // sample stays the least for ever.
    for (int i = 0; i < 600; ++i) {
        const float t = static_cast<float>(i);
        trail.GetTransform().SetPosition(i < 300 ? Vector3{5 * std::sin(0.37f * t) + std::sin(2.1f * t), 4 * std::cos(0.23f * t)}
                                                 : Vector3{0.1f * t, -0.05f * t});
        w.Step(1, 0.02f);
        const Bounds2D want = expected();
        ExpectBounds(trail.WorldBounds(), want.min, want.max, "after wander step " + std::to_string(i));
    }
}

TEST_F(TrailTest, NotEmittingLetsTheSamplesAgeOutAndClearDropsThemAtOnce) {
    FrameAt(1);
    FrameAt(2);
    trail.SetEmitting(false);
    FrameAt(3);
    EXPECT_EQ(SampleXs(), (std::vector<float>{1, 2}));
    FrameAt(4);
    EXPECT_EQ(SampleXs(), (std::vector<float>{2}));
    FrameAt(5);
    EXPECT_TRUE(trail.Samples().empty());

    trail.SetEmitting(true);
    FrameAt(6);
    FrameAt(7);
    EXPECT_EQ(trail.PositionCount(), 2);
    trail.Clear();
    EXPECT_TRUE(trail.Samples().empty());
    FrameAt(8);
    EXPECT_EQ(SampleXs(), (std::vector<float>{8}));
}

TEST_F(TrailTest, ADisabledTrailTakesNoSamples) {
    FrameAt(1);
    trail.SetEnabled(false);
    FrameAt(2);
    FrameAt(3);
    EXPECT_EQ(SampleXs(), (std::vector<float>{1}));
    trail.SetEnabled(true);
    // The old sample aged out while the trail was off; the new one is taken.
    FrameAt(4);
    EXPECT_EQ(SampleXs(), (std::vector<float>{4}));
}

TEST_F(TrailTest, SamplesFollowTheGameClock) {
    w.Engine().SetTimeScale(0.5f);
    FrameAt(1);
    FrameAt(2);
    FrameAt(3);
    FrameAt(4);
    FrameAt(5);
    // Frames of 0.05 game seconds: five samples span 0.2 s, all younger than 0.25 s.
    EXPECT_EQ(SampleXs(), (std::vector<float>{1, 2, 3, 4, 5}));
    FrameAt(6);
    EXPECT_EQ(SampleXs(), (std::vector<float>{2, 3, 4, 5, 6}));
}

} // namespace
