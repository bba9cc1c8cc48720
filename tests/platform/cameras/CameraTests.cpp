/*
 * Checks how an orthographic camera maps between viewport, screen and world points, how its view
 * rectangle follows position, size and screen shape, and which camera a scene reports as main. The
 * fixture builds a fresh world with one camera for each test, so a change of screen size or
 * enabled state does not carry over. The screen size belongs to the scene's CameraSystem, while
 * the orthographic size belongs to the camera; the view comes from both. The main camera tests
 * depend on creation order, because the fixture's camera exists before the others that a test
 * adds.
 */
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include "support/Expect.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using Testing::ExpectNear;

// A camera at (2, 3, -10) seeing 10 units of height on the 1080 x 1920 design screen: 5.625 wide.
class CameraTest : public ::testing::Test {
protected:
    // Size 5 is half the height, so the view reaches 5 up and down and 5 * 0.5625 = 2.8125 to each
    // side. At z = -10, a point at depth 10 lies on the world plane z = 0.
    CameraTest() {
        camera.GetTransform().SetPosition({2, 3, -10});
        camera.SetOrthographicSize(5);
    }

    Testing::TestWorld w;
    // Must stay declared after the world: members are initialised in declaration order, and this
    // reference is taken from the world's scene.
    Camera& camera = w.Scene().CreateObject("Main Camera").AddComponent<Camera>();
};

struct PointRow {
    std::string what;
    Vector3 viewport;
    Vector3 screen;
    Vector3 world;
};

TEST_F(CameraTest, ViewportScreenAndWorldPointsConvertBothWays) {
    ASSERT_EQ(camera.ScreenSize(), (Vector2{1080, 1920}));
    EXPECT_FLOAT_EQ(camera.Aspect(), 0.5625f);
    // The z of a viewport or screen point is its distance in front of the camera, so depth 10
    // gives world z -10 + 10 = 0 and depth 0 stays at -10. For the bottom left, x is 2 - 2.8125 =
    // -0.8125 and y is 3 - 5 = -2. Points outside 0 to 1 are extended, not clamped: viewport x 1.5
    // gives 2 + 5.625 = 7.625.
    const std::vector<PointRow> rows = {
        {"bottom left", {0, 0, 10}, {0, 0, 10}, {-0.8125f, -2, 0}},
        {"top right", {1, 1, 10}, {1080, 1920, 10}, {4.8125f, 8, 0}},
        {"bottom right", {1, 0, 10}, {1080, 0, 10}, {4.8125f, -2, 0}},
        {"top left: y grows upwards", {0, 1, 10}, {0, 1920, 10}, {-0.8125f, 8, 0}},
        {"centre", {0.5f, 0.5f, 10}, {540, 960, 10}, {2, 3, 0}},
        {"a quarter up, at the camera's depth", {0.5f, 0.25f, 0}, {540, 480, 0}, {2, 0.5f, -10}},
        {"outside the view", {1.5f, -1, 10}, {1620, -1920, 10}, {7.625f, -12, 0}},
    };
    for (const auto& row : rows) {
        ExpectNear(camera.ViewportToWorldPoint(row.viewport), row.world, row.what + ": viewport to world");
        ExpectNear(camera.WorldToViewportPoint(row.world), row.viewport, row.what + ": world to viewport");
        ExpectNear(camera.ScreenToWorldPoint(row.screen), row.world, row.what + ": screen to world");
        ExpectNear(camera.WorldToScreenPoint(row.world), row.screen, row.what + ": world to screen");
    }
}

TEST_F(CameraTest, TheViewRectFollowsPositionSizeAndScreen) {
    Bounds2D view = camera.ViewRect();
    EXPECT_NEAR(view.min.x, -0.8125f, 1e-5f);
    EXPECT_NEAR(view.max.x, 4.8125f, 1e-5f);
    EXPECT_NEAR(view.min.y, -2, 1e-5f);
    EXPECT_NEAR(view.max.y, 8, 1e-5f);

    // A landscape screen and a bigger size: 16 x 9 units around the new position.
    w.Scene().Extension<CameraSystem>().SetScreenSize({1600, 900});
    // The half width is 4.5 * 1600 / 900 = 8.
    camera.SetOrthographicSize(4.5f);
    camera.GetTransform().SetPosition({0, 0, -10});
    view = camera.ViewRect();
    EXPECT_NEAR(view.min.x, -8, 1e-5f);
    EXPECT_NEAR(view.max.x, 8, 1e-5f);
    EXPECT_NEAR(view.min.y, -4.5f, 1e-5f);
    EXPECT_NEAR(view.max.y, 4.5f, 1e-5f);
    ExpectNear(camera.ScreenToWorldPoint({1600, 900, 10}), {8, 4.5f, 0}, "landscape top right");
}

TEST_F(CameraTest, ANarrowerScreenThanTheDesignSeesTallerSoTheDesignWidthStaysInView) {
    camera.GetTransform().SetPosition({0, 0, -10});
    struct Case {
        Vector2 screen;
        float halfWidth, halfHeight;
    };
    // On a screen narrower than 1080:1920 the half height grows until the half width is 2.8125
    // again. For 720 x 1600 the aspect is 0.45, so it is 5 * 0.5625 / 0.45 = 6.25. A wider screen
    // keeps the half height at 5 and gains width.
    const std::vector<Case> cases{
        {{1080, 1920}, 2.8125f, 5},                  // the design shape
        {{1080, 2340}, 2.8125f, 5 * 2340.0f / 1920}, // a tall phone: more above and below
        {{720, 1600}, 2.8125f, 6.25f},
        {{1000, 1000}, 5, 5}, // wider: more at the sides
    };
    for (const Case& c : cases) {
        w.Scene().Extension<CameraSystem>().SetScreenSize(c.screen);
        const Bounds2D view = camera.ViewRect();
        const std::string where = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
        EXPECT_NEAR(view.max.x, c.halfWidth, 1e-4f) << where;
        EXPECT_NEAR(view.max.y, c.halfHeight, 1e-4f) << where;
        EXPECT_NEAR(camera.ViewHalfHeight(), c.halfHeight, 1e-4f) << where;
        ExpectNear(camera.ViewportToWorldPoint({1, 1, 10}), {c.halfWidth, c.halfHeight, 0}, where);
        // The bottom right corner of the view must land on the last pixel column and row 0, which
        // ties the widened view to the screen conversion as well.
        ExpectNear(camera.WorldToScreenPoint({c.halfWidth, -c.halfHeight, 0}), {c.screen.x, 0, 10}, where);
    }
    EXPECT_EQ(camera.OrthographicSize(), 5) << "the authored size is left alone";
}

TEST_F(CameraTest, AScreenSizeMustBePositive) {
    auto& system = w.Scene().Extension<CameraSystem>();
    for (Vector2 bad : {Vector2{0, 100}, Vector2{100, -1}, Vector2{0, 0}}) {
        EXPECT_THROW(system.SetScreenSize(bad), InvalidOperationError);
    }
    // A refused size must leave the earlier one in place, so the check comes after all the throws.
    EXPECT_EQ(system.ScreenSize(), (Vector2{1080, 1920}));
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledCameraOfAnActiveObject) {
    Camera& second = w.Scene().CreateObject("Second").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.Scene()), &camera);
    camera.SetEnabled(false);
    EXPECT_EQ(Camera::Main(w.Scene()), &second);
    camera.SetEnabled(true);
    camera.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(w.Scene()), &second);
    second.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(w.Scene()), nullptr);
    // The first camera is active again but destroyed at once, while the second is still inactive,
    // so neither can be found. Activating the second afterwards shows that the lookup follows the
    // present state.
    camera.GetGameObject().SetActive(true);
    w.Scene().DestroyImmediate(camera.GetGameObject());
    EXPECT_EQ(Camera::Main(w.Scene()), nullptr);
    second.GetGameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(w.Scene()), &second);
}

TEST(CameraMainTest, ASceneWithoutCamerasHasNoMainCamera) {
    Testing::TestWorld w;
    w.Scene().CreateObject("Nothing");
    EXPECT_EQ(Camera::Main(w.Scene()), nullptr);
}

} // namespace
