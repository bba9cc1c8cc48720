// The follow of a virtual camera: the spring, the dead zone, the bounds, a change of target and a
// target cleared, on one shot and one main camera in an otherwise empty scene.

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoadError.h"

#include "support/Expect.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// The main camera carries the brain, which takes over the pose of the live shot. Members are
// created in the order they are declared, so the world has to come before the objects made in its
// scene.
class FollowTest : public ::testing::Test {
protected:
    FollowTest() {
        // The design's shape at half its size: the view is the orthographic size tall, 9/16 of that wide.
        w.Scene().Extension<CameraSystem>().SetScreenSize({540, 960});
        shot.SetPriority(10);
        shot.SetFollow(&target.GetTransform());
    }
    Vector3 At() const { return shot.GetTransform().Position(); }
    void Step(int frames = 1, float delta = 1.0f / 120.0f) { w.Step(frames, delta); }
    // Long enough for any spring of these tests to come to rest.
    void Settle() { Step(2400); }

    Testing::TestWorld w;
    GameObject& mainObject = w.Scene().CreateObject("Main Camera");
    Camera& mainCamera = mainObject.AddComponent<Camera>();
    CameraBrain& brain = mainObject.AddComponent<CameraBrain>();
    GameObject& target = w.Scene().CreateObject("Target");
    VirtualCamera& shot = w.Scene().CreateObject("Shot").AddComponent<VirtualCamera>();
};

// A critically damped step response: 1 - (1 + wt) e^(-wt), w = 2 / damping.
float StepResponse(float damping, float t) {
    const float wt = 2.0f / damping * t;
    return 1.0f - (1.0f + wt) * std::exp(-wt);
}

struct SpringRow {
    std::string what;
    float damping;
    float delta;
    int frames;
};

// The first two rows cover the same 0.4 s in 48 frames and in 12, and both must arrive at about
// 0.594. A spring summed up in simple steps would drift apart between them; the single frame of
// 0.3 s is the hardest case for that.
TEST_F(FollowTest, TheSpringIsCriticallyDampedAndTheSameAtAnyFrameRate) {
    const std::vector<SpringRow> rows = {
        {"0.4 s at 120 frames a second, after 0.4 s", 0.4f, 1.0f / 120, 48},
        {"0.4 s at 30 frames a second, after 0.4 s", 0.4f, 1.0f / 30, 12},
        {"0.3 s in one frame of 0.3 s (the longest frame the clock gives is a third of a second)", 0.3f, 0.3f, 1},
        {"0.4 s at 60 frames a second, after 0.8 s", 0.4f, 1.0f / 60, 48},
        {"0.1 s at 50 frames a second, after 0.1 s", 0.1f, 0.02f, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        shot.SetDamping(row.damping);
        target.GetTransform().SetPosition({0, 0, 0});
        // The formula assumes a start from rest, so the movement left over from the row before has
        // to die out first.
        Settle();
        ASSERT_NEAR(At().x, 0, 1e-6f);
        target.GetTransform().SetPosition({1, 0, 0});
        float last = At().x;
        for (int frame = 0; frame < row.frames; ++frame) {
            Step(1, row.delta);
            EXPECT_GE(At().x, last) << "it only ever moves towards the target";
            EXPECT_LE(At().x, 1.0f) << "and never past it";
            last = At().x;
        }
        EXPECT_NEAR(At().x, StepResponse(row.damping, row.delta * static_cast<float>(row.frames)), 1e-4f);
        EXPECT_EQ(At().z, -10) << "depth is the offset's, undamped";
    }
}

struct DeadZoneRow {
    std::string what;
    Vector2 move;
    Vector2 settled;
};

TEST_F(FollowTest, InsideTheDeadZoneTheTargetMovesAndTheShotDoesNot) {
    shot.SetDamping(0.2f);
    shot.SetDeadZone({0.5f, 0.25f});
    const std::vector<DeadZoneRow> rows = {
        {"inside on both axes", {0.4f, -0.2f}, {0, 0}},
        {"to the edge exactly", {0.5f, 0.25f}, {0, 0}},
        {"past the right side: the shot keeps it at the edge", {0.9f, 0}, {0.4f, 0}},
        {"past the bottom left", {-0.9f, -0.5f}, {-0.4f, -0.25f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        shot.GetTransform().SetPosition({0, 0, -10});
        target.GetTransform().SetPosition({0, 0, 0});
        // A frame without a target clears the speed of the row before. With the target back at the
        // centre of the zone, the shot then has to stay exactly where it was put.
        shot.SetFollow(nullptr);
        Step();
        shot.SetFollow(&target.GetTransform());
        Step();
        ASSERT_EQ(At(), (Vector3{0, 0, -10}));
        target.GetTransform().SetPosition({row.move.x, row.move.y, 0});
        Step();
        if (row.settled.x == 0 && row.settled.y == 0) {
            EXPECT_EQ(At(), (Vector3{0, 0, -10})) << "not a hair's move";
        }
        Settle();
        Testing::ExpectNear(At(), {row.settled.x, row.settled.y, -10}, 1e-4f);
    }
}

struct BoundsRow {
    std::string what;
    Vector2 screen;
    Vector2 boundsSize;
    Vector2 targetAt;
    Vector2 expected;
};

// Rows give x relative to the centre of the bounds, which stands at x = -2; the shift is applied
// when the target is placed and when the result is compared. Half the bounds less half the view is
// the furthest the shot may go: 2 - 1.125 = 0.875 across and 4 - 2 = 2 down.
TEST_F(FollowTest, TheViewNeverPassesTheBoundsAndIsCentredWhereItIsTheLarger) {
    // Size 2: on 540x960 the view is 2.25 by 4 world units.
    shot.SetOrthographicSize(2);
    const std::vector<BoundsRow> rows = {
        {"far right: the view's right edge on the bounds", {540, 960}, {4, 8}, {10, 0}, {2 - 1.125f, 0}},
        {"far down: its bottom edge on the bounds", {540, 960}, {4, 8}, {0.3f, -10}, {0.3f, -2}},
        {"inside: the target itself", {540, 960}, {4, 8}, {0.5f, 1}, {0.5f, 1}},
        {"bounds narrower than the view: centred across", {540, 960}, {2, 8}, {10, 1}, {0, 1}},
        {"and lower than it: centred up and down", {540, 960}, {4, 3}, {-10, 10}, {-(2 - 1.125f), 0}},
        // 390x844 is narrower than the design: the view keeps the design's width (2.25) and grows taller.
        {"a narrow phone's taller view", {390, 844}, {4, 8}, {0, 10}, {0, 4 - 2 * (9.0f / 16) / (390.0f / 844)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        w.Scene().Extension<CameraSystem>().SetScreenSize(row.screen);
        shot.SetFollowBounds({-2, 0}, row.boundsSize);
        shot.SetDamping(0.3f);
        shot.GetTransform().SetPosition({-2, 0, -10});
        shot.SetFollow(nullptr);
        Step();
        shot.SetFollow(&target.GetTransform());
        target.GetTransform().SetPosition({row.targetAt.x - 2, row.targetAt.y, 0});
        const Bounds2D bounds = shot.FollowBounds();
        // Checked in every frame of the 5 s, so that passing the edge on the way and coming back
        // would be caught too.
        for (int frame = 0; frame < 600; ++frame) {
            Step();
            // As the main camera sees it, once the brain has made this shot its pose.
            const Bounds2D view = mainCamera.ViewRect();
            // A view larger than the bounds cannot lie inside them; on that axis the centring is
            // checked by the final position.
            if (row.boundsSize.x > view.Size().x) {
                ASSERT_GE(view.min.x, bounds.min.x - 1e-5f) << frame;
                ASSERT_LE(view.max.x, bounds.max.x + 1e-5f) << frame;
            }
            if (row.boundsSize.y > view.Size().y) {
                ASSERT_GE(view.min.y, bounds.min.y - 1e-5f) << frame;
                ASSERT_LE(view.max.y, bounds.max.y + 1e-5f) << frame;
            }
        }
        Testing::ExpectNear(At(), {row.expected.x - 2, row.expected.y, -10}, 1e-4f);
    }
}

// Changing the target keeps both the place and the speed of the shot; the spring just pulls
// towards somewhere else from then on.
TEST_F(FollowTest, ANewTargetNeverMakesThePictureJump) {
    GameObject& other = w.Scene().CreateObject("Other");
    other.GetTransform().SetPosition({-3, -2, 0});
    shot.SetDamping(0.3f);
    target.GetTransform().SetPosition({1, 0, 0});
    // Moving towards the first target when the second takes over.
    Step(20);
    const Vector3 before = At();
    const Vector2 speed = shot.FollowVelocity();
    ASSERT_GT(speed.x, 0.5f);
    shot.SetFollow(&other.GetTransform());
    Step();
    const Vector3 step = At() - before;
    // 0.05 in a frame of 1/120 s is 6 units a second, well above the speed the shot has here and
    // far below a jump.
    EXPECT_LT(std::hypot(step.x, step.y), 0.05f) << "a frame's worth of the spring, not the 3.6 units between";
    EXPECT_GT(step.x, 0) << "the speed it had carries on, away from the new target at first";
    Settle();
    Testing::ExpectNear(At(), {-3, -2, -10}, 1e-4f);
}

// Clearing the target also drops the speed, or a later target would take the shot up with its old
// movement.
TEST_F(FollowTest, AClearedTargetLeavesTheShotWhereItIsEvenInMidMove) {
    shot.SetDamping(0.5f);
    target.GetTransform().SetPosition({4, 4, 0});
    // 30 frames are 0.25 s, so wt is 1 and the shot has covered about 0.26 of the way, a little
    // over 1 unit on each axis.
    Step(30);
    const Vector3 left = At();
    ASSERT_GT(left.x, 0.1f);
    shot.SetFollow(nullptr);
    Step(240);
    EXPECT_EQ(At(), left);
    EXPECT_EQ(shot.FollowVelocity().x, 0);
    // Following again starts from rest where it was left.
    shot.SetFollow(&target.GetTransform());
    Step();
    const Vector3 first = At() - left;
    // From rest the first frame covers about 0.002. With the old speed of nearly 6 units a second
    // on each axis it would be about 0.07 and fail.
    EXPECT_LT(std::hypot(first.x, first.y), 0.01f);
}

TEST_F(FollowTest, ABlendToADampedShotEndsExactlyOnItAndThenTracksIt) {
    auto& start = w.Scene().CreateObject("Start").AddComponent<VirtualCamera>();
    start.GetTransform().SetPosition({0, 5, -10});
    start.SetPriority(20);
    brain.SetDefaultBlend(0.5f);
    shot.SetDamping(0.4f);
    shot.SetDeadZone({0.2f, 0.2f});
    target.GetTransform().SetPosition({-3, 0, 0});
    Step();
    ASSERT_EQ(brain.LiveCamera(), &start);
    // The start shot falls from 20 to 0, below the 10 of the followed shot, which becomes the live
    // one at the next step.
    start.SetPriority(0);
    Step();
    ASSERT_TRUE(brain.IsBlending());
    Step(60); // 0.5 s from the frame that found the change
    EXPECT_FALSE(brain.IsBlending());
    // Compared exactly although the shot itself is still moving: the blend must end on the pose of
    // this frame, not on the one it had when the blend began.
    EXPECT_EQ(mainObject.GetTransform().Position(), At());
    for (int frame = 0; frame < 30; ++frame) {
        target.GetTransform().SetPosition(target.GetTransform().Position() + Vector3{0.05f, 0, 0});
        Step();
        // Equality in each frame needs the shot to follow its target before the brain copies its
        // pose; the other way round the camera would lag a frame behind.
        EXPECT_EQ(mainObject.GetTransform().Position(), At()) << frame;
    }
}

struct BadRow {
    std::string settings;
    std::string problem;
};

// The message has to name the file, the object, the component and the field, so that the setting
// can be found in the scene. One negative part of a pair is enough to refuse it.
TEST(FollowSettings, NegativeTimesAndSizesAreRefusedByName) {
    Testing::TestWorld w;
    const std::vector<BadRow> rows = {
        {R"("_damping": -0.1)", "\"_damping\" must not be negative"},
        {R"("_deadZone": [0.5, -1])", "\"_deadZone\" must not be negative"},
        {R"("_boundsSize": [-7, 13])", "\"_boundsSize\" must not be negative"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        // The row's setting is spliced in as the last field of the component, and the closing
        // brackets follow it.
        const std::string text = R"({"objects": [{"name": "Player", "components": [{"type": "VirtualCamera", )" +
                                 row.settings + "}]}]}";
        try {
            ParseSceneDocument(w.Engine().Assets(), "scenes/Shots.json", text, SceneFileKind::Scene);
            // Reached when nothing was thrown. An exception of another type is not caught here and
            // fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const SceneLoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("scenes/Shots.json: object 'Player', component 'VirtualCamera'"), std::string::npos) << what;
            EXPECT_NE(what.find(row.problem), std::string::npos) << what;
        }
    }
    // The same kind of document with values in range has to load, which shows that the refusals
    // above come from the sign and not from the names or the layout.
    const std::string fine = R"({"objects": [{"name": "Player", "components": [{"type": "VirtualCamera",
        "_damping": 0.4, "_deadZone": [0.8, 2], "_boundsCenter": [0, 0], "_boundsSize": [7.3, 13]}]}]})";
    EXPECT_NO_THROW(ParseSceneDocument(w.Engine().Assets(), "scenes/Shots.json", fine, SceneFileKind::Scene));
}

} // namespace
