#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Component.h"
#include "platform/core/DrawnPoses.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawList.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderStage.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"

#include "support/TestWorld.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// A 270 x 480 target, the camera at the origin seeing 10 units high: 48 pixels a unit, the origin at
// pixel (135, 240).
constexpr int Width = 270;
constexpr int Height = 480;

class RenderStageTest : public ::testing::Test {
protected:
    RenderStageTest() {
        camera.GetTransform().SetPosition({0, 0, -10});
        camera.SetBackgroundColor({0.1f, 0.2f, 0.3f, 1});
        square.pixelWidth = 100;
        square.pixelHeight = 100;
    }

    SpriteRenderer& Add(const std::string& name, Vector3 position) {
        GameObject& o = w.Scene().CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(&square);
        return r;
    }

    const DrawList& Build() {
        w.Scene().Extension<CameraSystem>().SetScreenSize({Width, Height});
        Stage().Build(list, Width, Height);
        return list;
    }
    RenderStage& Stage() { return w.Scene().Extension<RenderStage>(); }

    Testing::TestWorld w;
    Camera& camera = w.Scene().CreateObject("Main Camera").AddComponent<Camera>();
    Sprite square;
    DrawList list;
};

void ExpectRect(const PixelRect& r, PixelRect want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(r.w, want.w, 1e-3f) << what;
    EXPECT_NEAR(r.h, want.h, 1e-3f) << what;
}

TEST_F(RenderStageTest, ASpriteIsPlacedInPixelsWithItsTintTurnAndMirror) {
    struct Row {
        std::string what;
        Vector3 position;
        Vector3 scale;
        float rotation;
        bool flipX;
        PixelRect rect;
        float degrees;
        bool wantFlipX;
        bool wantFlipY;
    };
    const std::vector<Row> rows = {
        {"at the origin", {0, 0}, {1, 1, 1}, 0, false, {111, 216, 48, 48}, 0, false, false},
        {"up is up", {1, 2}, {1, 1, 1}, 0, false, {159, 120, 48, 48}, 0, false, false},
        {"scaled", {0, 0}, {2, 0.5f, 1}, 0, false, {87, 228, 96, 24}, 0, false, false},
        {"turned counter-clockwise is clockwise on screen", {0, 0}, {1, 1, 1}, 30, false, {111, 216, 48, 48}, -30,
         false, false},
        {"flipped", {0, 0}, {1, 1, 1}, 0, true, {111, 216, 48, 48}, 0, true, false},
        {"a negative scale mirrors and undoes a flip", {0, 0}, {-1, -1, 1}, 0, true, {111, 216, 48, 48}, 0, false,
         true},
    };
    for (const Row& row : rows) {
        SpriteRenderer& r = Add(row.what, row.position);
        r.GetTransform().SetLocalScale(row.scale);
        r.GetTransform().SetRotation(row.rotation);
        r.SetFlipX(row.flipX);
        r.SetColor({1, 0.5f, 0, 0.25f});
        const DrawList& out = Build();
        ASSERT_EQ(out.commands.size(), 1u) << row.what;
        const DrawCommand& c = out.commands[0];
        EXPECT_EQ(c.kind, DrawKind::Sprite) << row.what;
        EXPECT_EQ(c.sprite, &square) << row.what;
        ExpectRect(c.rect, row.rect, row.what);
        EXPECT_NEAR(c.degrees, row.degrees, 1e-3f) << row.what;
        EXPECT_EQ(c.flipX, row.wantFlipX) << row.what;
        EXPECT_EQ(c.flipY, row.wantFlipY) << row.what;
        EXPECT_EQ(c.tint, (Color{1, 0.5f, 0, 0.25f})) << row.what;
        EXPECT_EQ(c.clip, out.Target()) << row.what;
        w.Scene().DestroyImmediate(r.GetGameObject());
    }
    EXPECT_EQ(Build().background, (Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(RenderStageTest, OrderIsSortingOrderThenCreationAndSortsOnlyWhenItChanges) {
    SpriteRenderer& a = Add("A", {0, 0});
    SpriteRenderer& b = Add("B", {0, 0});
    SpriteRenderer& c = Add("C", {0, 0});
    a.SetSortingOrder(5);
    // The commands keep no object; the renderers' sizes tell them apart.
    const auto order = [&] {
        std::string names;
        for (const DrawCommand& cmd : Build().commands) {
            names += cmd.rect.w < 40 ? "b" : cmd.rect.w < 60 ? "c" : "a";
        }
        return names;
    };
    a.GetTransform().SetLocalScale({1.5f, 1.5f, 1}); // 72 px
    b.GetTransform().SetLocalScale({0.5f, 0.5f, 1}); // 24 px
    EXPECT_EQ(order(), "bca") << "ties in creation order, a higher sorting order later";
    const int sorts = Stage().Sorts();
    Build();
    Build();
    EXPECT_EQ(Stage().Sorts(), sorts) << "a steady scene is not sorted again";
    c.SetSortingOrder(-1);
    EXPECT_EQ(order(), "cba");
    EXPECT_EQ(Stage().Sorts(), sorts + 1);
}

TEST_F(RenderStageTest, WhatLiesWhollyOutsideTheTargetIsCulledAndPartlyInsideIsKept) {
    struct Row {
        std::string what;
        Vector3 position;
        float rotation;
        bool kept;
    };
    // The view is 5.625 x 10 units; a unit square reaches half a unit from its centre, a turned one
    // 0.707.
    const std::vector<Row> rows = {
        {"inside", {1, 1}, 0, true},
        {"across the right edge", {3, 0}, 0, true},
        {"just off the right edge", {3.4f, 0}, 0, false},
        {"turned, its corner reaching in", {3.4f, 0}, 45, true},
        {"below the bottom", {0, -5.6f}, 0, false},
        {"far above", {0, 40}, 0, false},
    };
    for (const Row& row : rows) {
        SpriteRenderer& r = Add(row.what, row.position);
        r.GetTransform().SetRotation(row.rotation);
        const DrawList& out = Build();
        EXPECT_EQ(out.commands.size(), row.kept ? 1u : 0u) << row.what;
        EXPECT_EQ(out.culled, row.kept ? 0 : 1) << row.what;
        w.Scene().DestroyImmediate(r.GetGameObject());
    }
}

TEST_F(RenderStageTest, LeavesOutWhatDrawsNothing) {
    Add("Faded", {0, 0}).SetColor({1, 1, 1, 0});
    Add("Disabled", {0, 0}).SetEnabled(false);
    Add("Inactive", {0, 0}).GetGameObject().SetActive(false);
    Add("No picture", {0, 0}).SetSprite(nullptr);
    Add("Squashed flat", {0, 0}).GetTransform().SetLocalScale({1, 0, 1});
    EXPECT_TRUE(Build().commands.empty());

    // Without a main camera there is no world: black, and nothing of it.
    camera.SetEnabled(false);
    Add("Seen", {0, 0});
    const DrawList& out = Build();
    EXPECT_TRUE(out.commands.empty());
    EXPECT_EQ(out.background, Color::Black());
}

TEST_F(RenderStageTest, StripsAreTriangleListsInPixelsWithTheirColoursAlongThem) {
    auto& line = w.Scene().CreateObject("Line").AddComponent<LineRenderer>();
    line.SetUseWorldSpace(true);
    line.SetPositions({{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}});
    line.SetStartWidth(0.5f);
    line.SetEndWidth(0.25f);
    line.SetStartColor({1, 0, 0, 1});
    line.SetEndColor({0, 0, 1, 0});
    const DrawList& out = Build();
    ASSERT_EQ(out.commands.size(), 1u);
    const DrawCommand& c = out.commands[0];
    EXPECT_EQ(c.kind, DrawKind::Strip);
    ASSERT_EQ(c.count, 12u) << "two segments, two triangles each";
    ASSERT_EQ(out.vertices.size(), 12u);
    // The first point is (87, 240) in pixels, 0.5 units wide: 12 pixels either side, red.
    EXPECT_NEAR(out.vertices[0].position.x, 87, 1e-3f);
    EXPECT_NEAR(std::abs(out.vertices[0].position.y - 240), 12, 1e-3f);
    EXPECT_EQ(out.vertices[0].color, (Color{1, 0, 0, 1}));
    // The last point (183, 144), halfway in length at the corner: the last vertex is the end colour.
    EXPECT_EQ(out.vertices.back().color, (Color{0, 0, 1, 0}));
    EXPECT_NEAR(out.vertices.back().position.y, 144, 1e-3f);
    // Its box: from the first point's left end to the corner's outer vertex, 9 pixels out along the
    // diagonal, and from the last point up top to 12 pixels below the first.
    ExpectRect(c.rect, {87, 144, 96 + 9 / std::sqrt(2.0f), 96 + 12}, "the strip's box");

    line.SetPositions({{10, 0, 0}, {12, 0, 0}});
    EXPECT_TRUE(Build().commands.empty()) << "a strip off screen is culled";
    EXPECT_TRUE(list.vertices.empty()) << "and leaves no vertices behind";
}

TEST_F(RenderStageTest, ATrailRunsFromItsObjectBackThroughItsSamples) {
    GameObject& o = w.Scene().CreateObject("Trail");
    auto& trail = o.AddComponent<TrailRenderer>();
    trail.SetTrailTime(10);
    for (int i = 0; i < 3; ++i) {
        o.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        w.Step();
    }
    const DrawList& out = Build();
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_EQ(out.commands[0].count, 12u) << "three samples at 0, 1 and 2: two segments";
    // Newest first: the strip starts at the object, x = 2 units = pixel 231.
    EXPECT_NEAR(out.vertices[0].position.x, 135 + 2 * 48, 1e-3f);
}

// Slides its object to the right by a fixed distance every physics step.
class Slider : public Component {
public:
    float perStep = 1;
    int invisibleAtFrame = -1;

protected:
    void FixedUpdate() override {
        GetTransform().SetPosition(GetTransform().Position() + Vector3{perStep, 0, 0});
    }
    void OnBecameInvisible() override {
        invisibleAtFrame = static_cast<int>(GetEngine().GetClock().frameCount);
    }
};

// Steps of 1/32 s under frames of 1/128 s: after the fourth frame's step, a quarter of a step a frame.
constexpr float Step = 1.0f / 32;
constexpr float Frame = 1.0f / 128;

TEST_F(RenderStageTest, WhatAStepMovesIsDrawnBetweenItsStepsAndPutBackAfter) {
    w.Engine().SetFixedDeltaTime(Step);
    SpriteRenderer& r = Add("Sliding", {0, 0, 0});
    r.GetGameObject().AddComponent<Slider>();
    w.Step(6, Frame); // the step took it to x = 1; half of the next is drawn
    const uint64_t version = r.GetTransform().Version();
    const DrawList& out = Build();
    ASSERT_EQ(out.commands.size(), 1u);
    // Half way from x = 0 to x = 1: 24 pixels right of the place at the origin.
    ExpectRect(out.commands[0].rect, {111 + 24, 216, 48, 48}, "drawn");
    EXPECT_FLOAT_EQ(r.GetTransform().Position().x, 1);
    EXPECT_EQ(r.GetTransform().Version(), version);
    // Its bounds, kept by version, are the simulation's again.
    EXPECT_FLOAT_EQ(r.WorldBounds().min.x, 0.5f);
}

TEST_F(RenderStageTest, LeavingTheViewIsJudgedOnTheSimulationsPose) {
    w.Engine().SetFixedDeltaTime(Step);
    // The view ends at x = 2.8125. The fourth frame's step puts the unit square at 4.5 (out), while it
    // is drawn at 2.5 (in) on that frame and at 3.0 (still partly in) on the next.
    SpriteRenderer& r = Add("Leaving", {2.5f, 0, 0});
    auto& slider = r.GetGameObject().AddComponent<Slider>();
    slider.perStep = 2;
    w.Step(4, Frame);
    EXPECT_EQ(slider.invisibleAtFrame, 4);
    DrawnPoses::Shown shown(w.Scene().Poses());
    EXPECT_FLOAT_EQ(r.GetTransform().Position().x, 2.5f);
}

} // namespace
