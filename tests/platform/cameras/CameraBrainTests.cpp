#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Sequence.h"

#include "support/TestWorld.h"

#include "support/Expect.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using Testing::ExpectNear;

class BrainTest : public ::testing::Test {
protected:
    // Quarter seconds add up exactly, so times in the tests are exact too.
    static constexpr float Delta = 0.25f;

    BrainTest() {
        mainCamera.GetTransform().SetPosition({0, 0, -10});
        mainCamera.SetOrthographicSize(5);
    }

    VirtualCamera& Shot(const std::string& name, Vector3 position, int priority, float size = 5) {
        auto& shot = w.Scene().CreateObject(name).AddComponent<VirtualCamera>();
        shot.GetTransform().SetPosition(position);
        shot.SetPriority(priority);
        shot.SetOrthographicSize(size);
        return shot;
    }
    Vector3 MainPosition() const { return mainCamera.GetTransform().Position(); }
    void Step(int frames = 1) { w.Step(frames, Delta); }

    Testing::TestWorld w;
    GameObject& mainObject = w.Scene().CreateObject("Main Camera");
    Camera& mainCamera = mainObject.AddComponent<Camera>();
    CameraBrain& brain = mainObject.AddComponent<CameraBrain>();
};

struct ChoiceRow {
    std::string what;
    std::vector<int> priorities; // shots made in this order
    std::vector<bool> enabled;
    std::vector<bool> active;
    int expected; // index of the live shot, -1 for none
};

TEST(CameraChoiceTest, TheLiveShotIsTheEnabledOneWithTheHighestPriority) {
    Testing::TestWorld w;
    const std::vector<ChoiceRow> rows = {
        {"highest wins", {10, 20, 15}, {true, true, true}, {true, true, true}, 1},
        {"a disabled shot is passed over", {10, 20, 15}, {true, false, true}, {true, true, true}, 2},
        {"so is one on an inactive object", {10, 20, 15}, {true, true, true}, {true, false, true}, 2},
        {"negative priorities still count", {-5, -1, -3}, {true, true, true}, {true, true, true}, 1},
        {"a tie goes to the one enabled last", {10, 10}, {true, true}, {true, true}, 1},
        {"none enabled, none live", {10, 20}, {false, false}, {true, true}, -1},
    };
    for (const auto& row : rows) {
        w.NewScene(row.what);
        std::vector<VirtualCamera*> shots;
        for (size_t i = 0; i < row.priorities.size(); ++i) {
            auto& shot = w.Scene().CreateObject("Shot " + std::to_string(i)).AddComponent<VirtualCamera>();
            shot.SetPriority(row.priorities[i]);
            shot.SetEnabled(row.enabled[i]);
            shot.GetGameObject().SetActive(row.active[i]);
            shots.push_back(&shot);
        }
        VirtualCamera* expected = row.expected < 0 ? nullptr : shots[static_cast<size_t>(row.expected)];
        EXPECT_EQ(w.Scene().Extension<CameraSystem>().ChooseLive(), expected) << row.what;
    }
}

TEST_F(BrainTest, TiesGoToTheShotEnabledOrGivenANewPriorityLast) {
    VirtualCamera& a = Shot("A", {0, 0, -10}, 10);
    VirtualCamera& b = Shot("B", {5, 0, -10}, 10);
    auto& system = w.Scene().Extension<CameraSystem>();
    EXPECT_EQ(system.ChooseLive(), &b);
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(system.ChooseLive(), &a);
    // Raised and set back: changed last, so it wins the tie.
    b.SetPriority(11);
    EXPECT_EQ(system.ChooseLive(), &b);
    b.SetPriority(10);
    EXPECT_EQ(system.ChooseLive(), &b);
    // Setting the same value again changes nothing.
    a.SetPriority(10);
    EXPECT_EQ(system.ChooseLive(), &b);
    a.GetGameObject().SetActive(false);
    b.GetGameObject().SetActive(false);
    a.GetGameObject().SetActive(true);
    b.GetGameObject().SetActive(true);
    EXPECT_EQ(system.ChooseLive(), &b);
}

TEST_F(BrainTest, TheFirstLiveShotIsCutTo) {
    mainCamera.GetTransform().SetPosition({100, 100, -10});
    mainCamera.SetOrthographicSize(3);
    VirtualCamera& shot = Shot("Start", {1, 2, -10}, 10, 6);
    Step();
    EXPECT_EQ(brain.LiveCamera(), &shot);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(MainPosition(), (Vector3{1, 2, -10}));
    EXPECT_EQ(mainCamera.OrthographicSize(), 6);
}

TEST_F(BrainTest, ANewLiveShotIsBlendedToLinearlyAndThenTracked) {
    EXPECT_FLOAT_EQ(brain.DefaultBlend(), 2);
    Shot("A", {0, 0, -10}, 10, 5);
    Step();
    VirtualCamera& b = Shot("B", {10, 20, -10}, 20, 9);
    // The frame that finds the new shot starts the blend where the camera is.
    Step();
    EXPECT_EQ(brain.LiveCamera(), &b);
    EXPECT_TRUE(brain.IsBlending());
    ExpectNear(MainPosition(), {0, 0, -10}, "start");
    // Each quarter second moves an eighth of the way.
    for (int frame = 1; frame < 8; ++frame) {
        Step();
        const float t = static_cast<float>(frame) / 8;
        ExpectNear(MainPosition(), Vector3{10, 20, -10} * t + Vector3{0, 0, -10} * (1 - t),
                   "after frame " + std::to_string(frame));
        EXPECT_NEAR(mainCamera.OrthographicSize(), 5 + 4 * t, 1e-5f) << frame;
        if (frame == 4) {
            ExpectNear(MainPosition(), {5, 10, -10}, "halfway at half the blend time");
            EXPECT_NEAR(mainCamera.OrthographicSize(), 7, 1e-5f);
        }
    }
    EXPECT_TRUE(brain.IsBlending());
    Step();
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(MainPosition(), (Vector3{10, 20, -10}));
    EXPECT_EQ(mainCamera.OrthographicSize(), 9);
    // Tracked from now on.
    b.GetTransform().SetPosition({-3, 4, -10});
    b.SetOrthographicSize(2);
    Step();
    EXPECT_EQ(MainPosition(), (Vector3{-3, 4, -10}));
    EXPECT_EQ(mainCamera.OrthographicSize(), 2);
}

TEST_F(BrainTest, ABlendThatIsInterruptedStartsAgainFromWhereTheCameraIs) {
    VirtualCamera& a = Shot("A", {0, 0, -10}, 10);
    Step();
    VirtualCamera& b = Shot("B", {8, 0, -10}, 20);
    Step(5); // one second in: halfway, at x = 4
    ExpectNear(MainPosition(), {4, 0, -10}, "halfway to B");
    b.SetEnabled(false);
    Step();
    EXPECT_EQ(brain.LiveCamera(), &a);
    ExpectNear(MainPosition(), {4, 0, -10}, "start of the way back");
    Step(4);
    ExpectNear(MainPosition(), {2, 0, -10}, "halfway back");
    Step(4);
    EXPECT_EQ(MainPosition(), (Vector3{0, 0, -10}));
}

struct ClockRow {
    std::string what;
    float timeScale;
    int frames; // of a quarter second each, unscaled
    float expectedX;
};

TEST_F(BrainTest, TheBlendRunsOnTheGameClock) {
    const std::vector<ClockRow> rows = {
        {"normal speed: a quarter of the way after half a second", 1, 2, 2.5f},
        {"half speed: half as far", 0.5f, 2, 1.25f},
        {"paused: still at the start", 0, 6, 0},
    };
    for (const auto& row : rows) {
        mainCamera.GetTransform().SetPosition({0, 0, -10});
        VirtualCamera& from = Shot("From", {0, 0, -10}, 50);
        w.Engine().SetTimeScale(1);
        Step();
        VirtualCamera& to = Shot("To", {10, 0, -10}, 60);
        w.Engine().SetTimeScale(row.timeScale);
        Step(); // the blend begins
        Step(row.frames);
        EXPECT_NEAR(MainPosition().x, row.expectedX, 1e-4f) << row.what;
        w.Scene().DestroyImmediate(from.GetGameObject());
        w.Scene().DestroyImmediate(to.GetGameObject());
    }
}

TEST_F(BrainTest, ABlendOfZeroSecondsCuts) {
    brain.SetDefaultBlend(0);
    Shot("A", {0, 0, -10}, 10);
    Step();
    Shot("B", {7, 7, -10}, 20);
    Step();
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(MainPosition(), (Vector3{7, 7, -10}));
}

Sequence MoveEveryFrame(Transform* target, float step) {
    for (;;) {
        co_await NextFrame();
        target->SetPosition(target->Position() + Vector3{step, 0, 0});
    }
}

class Host : public Component {};

TEST_F(BrainTest, AFollowingShotKeepsItsOffsetToAMovingTargetAndTheCameraFollows) {
    GameObject& target = w.Scene().CreateObject("Barbers");
    auto& host = target.AddComponent<Host>();
    VirtualCamera& shot = Shot("Player", {50, 50, 50}, 10);
    EXPECT_EQ(shot.FollowOffset(), (Vector3{0, 0, -10}));
    shot.SetFollow(&target.GetTransform());
    shot.SetFollowOffset({0, 1, -10});
    Step();
    EXPECT_EQ(shot.GetTransform().Position(), (Vector3{0, 1, -10}));
    EXPECT_EQ(MainPosition(), (Vector3{0, 1, -10}));
    // Moved by a sequence, late in the frame: the shot and the camera still catch up in that frame.
    host.StartSequence(MoveEveryFrame(&target.GetTransform(), 0.5f));
    for (int frame = 1; frame <= 4; ++frame) {
        Step();
        const Vector3 expected{0.5f * static_cast<float>(frame), 1, -10};
        EXPECT_EQ(shot.GetTransform().Position(), expected) << frame;
        EXPECT_EQ(MainPosition(), expected) << frame;
    }
    // Without a target the shot stays where it was left.
    shot.SetFollow(nullptr);
    Step(3);
    EXPECT_EQ(shot.GetTransform().Position(), (Vector3{2, 1, -10}));
    EXPECT_EQ(MainPosition(), (Vector3{2, 1, -10}));
}

TEST_F(BrainTest, AShotWithoutATargetStaysWhereItIs) {
    VirtualCamera& shot = Shot("Still", {3, 4, -10}, 10);
    EXPECT_EQ(shot.Follow(), nullptr);
    Step(4);
    EXPECT_EQ(shot.GetTransform().Position(), (Vector3{3, 4, -10}));
    EXPECT_EQ(MainPosition(), (Vector3{3, 4, -10}));
}

TEST_F(BrainTest, ALiveShotThatIsDestroyedGivesWayToTheNextOne) {
    VirtualCamera& low = Shot("Low", {0, 0, -10}, 1);
    VirtualCamera& high = Shot("High", {4, 0, -10}, 2);
    Step();
    EXPECT_EQ(brain.LiveCamera(), &high);
    w.Scene().DestroyImmediate(high.GetGameObject());
    Step();
    EXPECT_EQ(brain.LiveCamera(), &low);
    EXPECT_TRUE(brain.IsBlending());
    Step(8);
    EXPECT_EQ(MainPosition(), (Vector3{0, 0, -10}));
}

} // namespace
