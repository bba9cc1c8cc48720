#include "platform/core/Component.h"
#include "platform/core/DrawnPoses.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody2D.h"

#include "support/TestWorld.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

constexpr float Tolerance = 1e-5f;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, Tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, Tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, Tolerance) << what << " z";
}

// Bit for bit: the simulation's values are put back, not worked out again.
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(Vector3 a, Vector3 b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

Vector3 OnCircle(Vector3 centre, float radius, float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    return {centre.x + radius * std::cos(r), centre.y + radius * std::sin(r), centre.z};
}

// Turns its transform about a fixed point by a fixed angle every physics step, as the barbers orbit.
class Orbiter : public Component {
public:
    Vector3 pivot{2, 1, 0};
    float degreesPerStep = 90;
    std::function<void()> onUpdate;

protected:
    void FixedUpdate() override { GetTransform().RotateAround(pivot, {0, 0, 1}, degreesPerStep); }
    void Update() override {
        if (onUpdate) {
            onUpdate();
        }
    }
};

// Steps of 1/32 s under frames of 1/128 s: the fractions are exactly 1/4, 1/2, 3/4 and 0.
constexpr float Step = 1.0f / 32;
constexpr float Frame = 1.0f / 128;

struct Orbit {
    Testing::TestWorld world;
    Orbiter* orbiter = nullptr;
    Transform* body = nullptr;
    Transform* tip = nullptr;
    // What the camera stage saw in the last frame.
    Vector3 drawnBody, drawnTip;
    float drawnRotation = 0;
    Subscription cameras;

    Orbit() {
        world.Engine().SetFixedDeltaTime(Step);
        GameObject& o = world.Scene().CreateObject("Body");
        o.GetTransform().SetPosition({3, 1, 0});
        orbiter = &o.AddComponent<Orbiter>();
        body = &o.GetTransform();
        tip = &world.Scene().CreateObject("Tip", body).GetTransform();
        tip->SetLocalPosition({1, 0, 0});
        cameras = world.Engine().Hook(FrameStage::Cameras).Subscribe([this] {
            drawnBody = body->Position();
            drawnRotation = body->Rotation();
            drawnTip = tip->Position();
        });
    }
    void Frames(int n) { world.Step(n, Frame); }
};

// --- The interpolation itself ------------------------------------------------------------------------

struct InterpolationCase {
    const char* name;
    DrawnPoses::Pose from;
    DrawnPoses::Pose to;
    float fraction;
    DrawnPoses::Pose expected;
};
[[maybe_unused]] void PrintTo(const InterpolationCase& c, std::ostream* os) { *os << c.name; }

class Interpolation : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(Interpolation, IsTheRigidMotionBetweenThePoses) {
    const InterpolationCase& c = GetParam();
    const DrawnPoses::Pose p = DrawnPoses::Interpolate(c.from, c.to, c.fraction);
    ExpectNear(p.position, c.expected.position, "position");
    EXPECT_NEAR(p.rotation, c.expected.rotation, 1e-3f);
    ExpectNear(p.scale, c.expected.scale, "scale");
}

const Vector3 One{1, 1, 1};
INSTANTIATE_TEST_SUITE_P(
    DrawnPoses, Interpolation,
    ::testing::Values(
        // A quarter turn about (2, 1) from (3, 1): the point stays on the circle, the pivot still.
        InterpolationCase{"QuarterTurnAtAQuarter", {{3, 1, 0}, 0, One}, {{2, 2, 0}, 90, One}, 0.25f,
                          {OnCircle({2, 1, 0}, 1, 22.5f), 22.5f, One}},
        InterpolationCase{"QuarterTurnAtAHalf", {{3, 1, 0}, 0, One}, {{2, 2, 0}, 90, One}, 0.5f,
                          {OnCircle({2, 1, 0}, 1, 45), 45, One}},
        InterpolationCase{"QuarterTurnAtThreeQuarters", {{3, 1, 0}, 0, One}, {{2, 2, 0}, 90, One}, 0.75f,
                          {OnCircle({2, 1, 0}, 1, 67.5f), 67.5f, One}},
        // Across 0: the short way, clockwise from 350 to 10 through 0.
        InterpolationCase{"ShortWayRound", {{0, 0, 0}, 350, One}, {{0, 0, 0}, 10, One}, 0.5f, {{0, 0, 0}, 0, One}},
        InterpolationCase{"ClockwiseAboutTheOrigin", {{0, 1, 0}, 90, One}, {{1, 0, 0}, 0, One}, 0.5f,
                          {OnCircle({0, 0, 0}, 1, 45), 45, One}},
        // No turn: a straight slide, z and scale in a line too.
        InterpolationCase{"Slide", {{0, 0, 1}, 30, One}, {{4, -2, 3}, 30, {3, 1, 1}}, 0.25f,
                          {{1, -0.5f, 1.5f}, 30, {1.5f, 1, 1}}},
        InterpolationCase{"FractionZeroIsFrom", {{3, 1, 0}, 0, One}, {{2, 2, 0}, 90, One}, 0, {{3, 1, 0}, 0, One}},
        InterpolationCase{"FractionOneIsTo", {{3, 1, 0}, 0, One}, {{2, 2, 0}, 90, One}, 1, {{2, 2, 0}, 90, One}}),
    [](const auto& param) { return std::string(param.param.name); });

// --- In the frame ---------------------------------------------------------------------------------------

TEST(DrawnPoses, ABodyTurningAtAConstantSpeedIsDrawnAtTheFractionOfItsStep) {
    Orbit o;
    // Three frames, then the first step: drawn where the step began (fraction 0).
    o.Frames(4);
    EXPECT_FLOAT_EQ(o.world.Engine().GetClock().stepFraction, 0);
    ExpectNear(o.drawnBody, {3, 1, 0}, "at the step");
    const struct {
        float fraction;
        float degrees;
    } frames[] = {{0.25f, 22.5f}, {0.5f, 45}, {0.75f, 67.5f}};
    for (const auto& f : frames) {
        o.Frames(1);
        SCOPED_TRACE(f.fraction);
        EXPECT_FLOAT_EQ(o.world.Engine().GetClock().stepFraction, f.fraction);
        ExpectNear(o.drawnBody, OnCircle({2, 1, 0}, 1, f.degrees), "body");
        EXPECT_NEAR(o.drawnRotation, f.degrees, 1e-3f);
        // The child follows the drawn pose: on the circle of twice the radius, turned with it.
        ExpectNear(o.drawnTip, OnCircle({2, 1, 0}, 2, f.degrees), "child");
        // Outside the camera and render stages, the simulation's pose of the step.
        ExpectNear(o.body->Position(), {2, 2, 0}, "simulation");
        EXPECT_FLOAT_EQ(o.body->Rotation(), 90);
        // The render stage draws the same.
        DrawnPoses::Shown shown(o.world.Scene().Poses());
        ExpectNear(o.body->Position(), o.drawnBody, "shown after the frame");
    }
    // The next step goes on from the last one.
    o.Frames(2);
    ExpectNear(o.drawnBody, OnCircle({2, 1, 0}, 1, 90 + 22.5f), "second step");
}

TEST(DrawnPoses, TheSimulationNeverSeesThem) {
    Orbit o;
    // A falling body as well: the world writes its pose back after every step.
    GameObject& falling = o.world.Scene().CreateObject("Falling");
    falling.GetTransform().SetPosition({-3, 5, 0});
    auto& rb = falling.AddComponent<Rigidbody2D>();
    rb.SetAngularVelocity(200);
    struct Seen {
        Vector3 position;
        float rotation;
        uint64_t version;
    };
    std::vector<Seen> before;
    int differed = 0;
    const auto read = [&] {
        std::vector<Seen> seen;
        for (const Transform* t : {o.body, o.tip, &falling.GetTransform()}) {
            seen.push_back({t->LocalPosition(), t->LocalRotation(), t->Version()});
        }
        return seen;
    };
    SubscriptionBag hooks;
    hooks += o.world.Engine().Hook(FrameStage::Sequences).Subscribe([&] { before = read(); });
    hooks += o.world.Engine().Hook(FrameStage::Draw).Subscribe([&] {
        differed += Same(o.body->LocalPosition(), before[0].position) ? 0 : 1;
    });
    hooks += o.world.Engine().Hook(FrameStage::EndOfFrame).Subscribe([&] {
        const std::vector<Seen> after = read();
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_TRUE(Same(after[i].position, before[i].position)) << i;
            EXPECT_TRUE(Same(after[i].rotation, before[i].rotation)) << i;
            EXPECT_EQ(after[i].version, before[i].version) << i;
        }
    });
    o.Frames(40);
    // The drawn pose was in for the camera and draw stages on every frame from the first step on.
    EXPECT_GE(differed, 25);
    EXPECT_GT(o.world.Scene().Poses().Count(), 0u);

    // The same run in a world that never looks at a drawn pose after the frame: the same poses, bit for bit.
    Orbit plain;
    GameObject& other = plain.world.Scene().CreateObject("Falling");
    other.GetTransform().SetPosition({-3, 5, 0});
    other.AddComponent<Rigidbody2D>().SetAngularVelocity(200);
    for (int i = 0; i < 40; ++i) {
        plain.Frames(1);
    }
    hooks.Clear();
    for (int i = 0; i < 40; ++i) {
        o.Frames(1);
        plain.Frames(1);
        // Drawn a few times between frames, as a window and screenshots do.
        for (int k = 0; k < 3; ++k) {
            DrawnPoses::Shown shown(o.world.Scene().Poses());
            DrawnPoses::Hidden hidden(o.world.Scene().Poses());
        }
    }
    EXPECT_TRUE(Same(falling.GetTransform().Position(), other.GetTransform().Position()));
    EXPECT_TRUE(Same(falling.GetTransform().Rotation(), other.GetTransform().Rotation()));
    EXPECT_TRUE(Same(o.body->Position(), plain.body->Position()));
}

TEST(DrawnPoses, HiddenHasTheSimulationsPosesBackInsideShown) {
    Orbit o;
    o.Frames(6); // a step, then half of the next
    DrawnPoses& poses = o.world.Scene().Poses();
    const Vector3 simulation = o.body->Position();
    DrawnPoses::Shown shown(poses);
    const Vector3 drawn = o.body->Position();
    EXPECT_FALSE(Same(drawn, simulation));
    {
        DrawnPoses::Hidden hidden(poses);
        EXPECT_FALSE(poses.AreShown());
        EXPECT_TRUE(Same(o.body->Position(), simulation));
    }
    EXPECT_TRUE(poses.AreShown());
    EXPECT_TRUE(Same(o.body->Position(), drawn));
}

// A write outside the steps is a teleport: drawn where it is at once, and the next step goes on from it.
struct TeleportCase {
    const char* name;
    std::function<void(Orbit&)> teleport; // in Update, once
    Vector3 where;                         // the body's world position after it
};
[[maybe_unused]] void PrintTo(const TeleportCase& c, std::ostream* os) { *os << c.name; }

class Teleport : public ::testing::TestWithParam<TeleportCase> {};

TEST_P(Teleport, IsNotSmearedBetweenTheOldPlaceAndTheNew) {
    const TeleportCase& c = GetParam();
    Orbit o;
    o.Frames(6); // drawn half way through the first quarter turn
    ExpectNear(o.drawnBody, OnCircle({2, 1, 0}, 1, 45), "before");
    bool done = false;
    o.orbiter->onUpdate = [&] {
        if (!done) {
            done = true;
            c.teleport(o);
        }
    };
    o.Frames(1);
    ExpectNear(o.drawnBody, c.where, "the frame of the teleport");
    ExpectNear(o.body->Position(), c.where, "simulation");
    EXPECT_EQ(o.world.Scene().Poses().Count(), 0u);
    // Its next step turns it about the pivot from where it was put: drawn from there, never from the old place.
    o.Frames(1);
    EXPECT_FLOAT_EQ(o.world.Engine().GetClock().stepFraction, 0);
    ExpectNear(o.drawnBody, c.where, "at the next step");
    o.Frames(1);
    const Vector3 offset = c.where - Vector3{2, 1, 0};
    const float radius = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    const float start = std::atan2(offset.y, offset.x) * Mathf::Rad2Deg;
    ExpectNear(o.drawnBody, OnCircle({2, 1, 0}, radius, start + 22.5f), "a quarter into it");
}

INSTANTIATE_TEST_SUITE_P(
    DrawnPoses, Teleport,
    ::testing::Values(TeleportCase{"SetPosition", [](Orbit& o) { o.body->SetPosition({-5, 1, 0}); }, {-5, 1, 0}},
                      TeleportCase{"SetLocalRotationOnly",
                                   [](Orbit& o) { o.body->SetLocalRotation(0); },
                                   {2, 2, 0}},
                      TeleportCase{"NewParent",
                                   [](Orbit& o) {
                                       Transform& holder = o.world.Scene().CreateObject("Holder").GetTransform();
                                       holder.SetPosition({1, 1, 0});
                                       o.body->SetParent(&holder);
                                   },
                                   {2, 2, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DrawnPoses, WhatAStepMakesIsDrawnWhereItIsUntilItsNextStep) {
    Orbit o;
    Transform* made = nullptr;
    bool once = false;
    // Made and placed in a step (as a prefab in FixedUpdate): nothing before it to draw it from.
    Subscription hook = o.world.Engine().Hook(FrameStage::PhysicsStep).Subscribe([&] {
        if (!once) {
            once = true;
            made = &o.world.Scene().CreateObject("Made").GetTransform();
            made->SetPosition({7, 7, 0});
        }
    });
    o.Frames(5);
    ASSERT_NE(made, nullptr);
    DrawnPoses::Shown shown(o.world.Scene().Poses());
    ExpectNear(made->Position(), {7, 7, 0}, "made");
}

TEST(DrawnPoses, AnObjectThatGoesLeavesThem) {
    Orbit o;
    o.Frames(6);
    DrawnPoses& poses = o.world.Scene().Poses();
    ASSERT_EQ(poses.Count(), 1u);
    // A second orbiter, then the first one goes: the other keeps its drawn pose.
    GameObject& second = o.world.Scene().CreateObject("Second");
    second.GetTransform().SetPosition({3, 1, 0});
    second.AddComponent<Orbiter>();
    o.Frames(4);
    ASSERT_EQ(poses.Count(), 2u);
    // The fixture's camera hook reads the body: it goes with it.
    o.cameras.Reset();
    o.world.Scene().Destroy(o.body->GetGameObject());
    o.Frames(1);
    EXPECT_EQ(poses.Count(), 1u);
    o.Frames(2);
    const Vector3 simulation = second.GetTransform().Position();
    DrawnPoses::Shown shown(poses);
    EXPECT_FALSE(Same(second.GetTransform().Position(), simulation));
}

TEST(DrawnPoses, ABodyAtRestForAStepIsDrawnWhereItStands) {
    Orbit o;
    o.Frames(6);
    o.orbiter->SetEnabled(false);
    o.Frames(4); // through the next step
    EXPECT_EQ(o.world.Scene().Poses().Count(), 0u);
    ExpectNear(o.drawnBody, {2, 2, 0}, "at rest");
}

TEST(DrawnPoses, AShownHeldAcrossFramesNeverReachesTheSteps) {
    Orbit held;
    Orbit plain;
    held.Frames(6);
    plain.Frames(6);
    {
        DrawnPoses::Shown shown(held.world.Scene().Poses());
        held.Frames(7);
        EXPECT_TRUE(held.world.Scene().Poses().AreShown());
    }
    plain.Frames(7);
    EXPECT_TRUE(Same(held.body->Position(), plain.body->Position()));
    EXPECT_TRUE(Same(held.body->Rotation(), plain.body->Rotation()));
}

} // namespace
