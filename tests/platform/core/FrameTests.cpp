#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Sequence.h"
#include "platform/core/StreamHub.h"

#include "support/TestWorld.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using Journal = std::vector<std::string>;

class FrameProbe : public Component {
public:
    Journal* journal = nullptr;
    GameObject* victim = nullptr;
    int fixedUpdates = 0;

protected:
    void Start() override { journal->push_back("Start"); }
    void FixedUpdate() override {
        ++fixedUpdates;
        journal->push_back("FixedUpdate");
    }
    void Update() override {
        journal->push_back("Update");
        if (victim != nullptr) {
            GetScene().Destroy(*victim);
        }
    }
};

class DestroyProbe : public Component {
public:
    Journal* journal = nullptr;

protected:
    void OnDestroy() override { journal->push_back("OnDestroy"); }
};

Sequence NextFrameThenEndOfFrame(Journal* journal) {
    co_await NextFrame();
    journal->push_back("Sequence");
    co_await EndOfFrame();
    journal->push_back("EndOfFrameSequence");
}

TEST(Frame, RunsItsStagesInOrder) {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    Journal journal;

    auto& victim = scene.CreateObject("Victim").AddComponent<DestroyProbe>();
    victim.journal = &journal;
    auto& probe = scene.CreateObject("Probe").AddComponent<FrameProbe>();
    probe.journal = &journal;
    probe.victim = &victim.GetGameObject();

    Disposable stream =
        Streams::EveryUpdate(probe).Subscribe([&](const int64_t&) { journal.push_back("Stream"); });
    (void)probe.StartSequence(NextFrameThenEndOfFrame(&journal));

    SubscriptionBag hooks;
    const std::pair<FrameStage, const char*> stages[] = {
        {FrameStage::Input, "Input"},
        {FrameStage::PhysicsStep, "PhysicsStep"},
        {FrameStage::Update, "UpdateHook"},
        {FrameStage::Streams, "StreamsHook"},
        {FrameStage::Sequences, "SequencesHook"},
        {FrameStage::Cameras, "Cameras"},
        {FrameStage::Draw, "Draw"},
        {FrameStage::EndOfFrame, "EndOfFrameHook"},
    };
    for (const auto& [stage, name] : stages) {
        hooks += w.Engine().Hook(stage).Subscribe(
            [&journal, name = std::string(name)] { journal.push_back(name); });
    }

    // 0.025 s is one physics step of 0.02 s.
    w.Step(1, 0.025f);

    const Journal expected{"Input",      "Start",  "FixedUpdate",        "PhysicsStep",    "Update",
                           "UpdateHook", "Stream", "StreamsHook",        "Sequence",       "SequencesHook",
                           "Cameras",    "Draw",   "EndOfFrameSequence", "EndOfFrameHook", "OnDestroy"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(scene.Find("Victim"), nullptr);
}

struct StepCase {
    float delta;
    int frames;
    float timeScale;
    int steps;
};
[[maybe_unused]] void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.frames << " frames of " << c.delta << " s at scale " << c.timeScale;
}


class FixedSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, FollowTheScaledClock) {
    const StepCase c = GetParam();
    Testing::TestWorld w;
    Journal journal;
    auto& probe = w.Scene().CreateObject("Probe").AddComponent<FrameProbe>();
    probe.journal = &journal;
    int physicsSteps = 0;
    Subscription hook = w.Engine().Hook(FrameStage::PhysicsStep).Subscribe([&] { ++physicsSteps; });
    w.Engine().SetTimeScale(c.timeScale);

    w.Step(c.frames, c.delta);

    const Clock& clock = w.Engine().GetClock();
    EXPECT_FLOAT_EQ(clock.fixedDeltaTime, 0.02f);
    EXPECT_EQ(probe.fixedUpdates, c.steps);
    EXPECT_EQ(physicsSteps, c.steps);
    EXPECT_NEAR(clock.fixedTime, c.steps * 0.02, 1e-6);
    const double scaledDelta = std::min(c.delta, clock.maximumDeltaTime) * c.timeScale;
    EXPECT_NEAR(clock.time, c.frames * scaledDelta, 1e-6);
    EXPECT_NEAR(clock.unscaledTime, c.frames * static_cast<double>(c.delta), 1e-6);
    EXPECT_EQ(clock.frameCount, c.frames);
    // What is drawn: the game time past the last step, over the step.
    EXPECT_NEAR(clock.stepFraction, (clock.time - clock.fixedTime) / 0.02, 1e-4);
    EXPECT_GE(clock.stepFraction, 0.0f);
    EXPECT_LT(clock.stepFraction, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Frame, FixedSteps,
                         ::testing::Values(StepCase{1.0f / 60, 1, 1, 0},   // not yet one step
                                           StepCase{1.0f / 60, 3, 1, 2},   // 0.05 s
                                           StepCase{1.0f / 60, 6, 1, 5},   // 0.1 s
                                           StepCase{1.0f / 60, 60, 1, 50}, // 1 s
                                           StepCase{1.0f / 120, 12, 1, 5}, // 0.1 s in small frames
                                           StepCase{0.02f, 5, 1, 5},       // one step a frame
                                           StepCase{0.05f, 2, 1, 5},       // several steps a frame
                                           StepCase{0.02f, 4, 0.5f, 2},    // half speed
                                           StepCase{1.0f, 1, 1, 16}));     // a stall is cut to 1/3 s

TEST(Frame, TimeScaleZeroHoldsTheGameClockButNotTheUnscaledOne) {
    Testing::TestWorld w;
    Journal journal;
    auto& probe = w.Scene().CreateObject("Probe").AddComponent<FrameProbe>();
    probe.journal = &journal;
    w.Step(3);
    const Clock before = w.Engine().GetClock();
    const int stepsBefore = probe.fixedUpdates;

    w.Engine().SetTimeScale(0);
    w.Step(30);

    const Clock& clock = w.Engine().GetClock();
    EXPECT_EQ(clock.time, before.time);
    EXPECT_EQ(clock.fixedTime, before.fixedTime);
    EXPECT_EQ(clock.deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(clock.unscaledDeltaTime, 1.0f / 60);
    EXPECT_NEAR(clock.unscaledTime, before.unscaledTime + 0.5, 1e-6);
    EXPECT_EQ(clock.frameCount, before.frameCount + 30);
    EXPECT_EQ(probe.fixedUpdates, stepsBefore);

    // Updates go on while the clock holds, and physics picks up again when it runs.
    const size_t updates = static_cast<size_t>(std::count(journal.begin(), journal.end(), "Update"));
    EXPECT_EQ(updates, 33u);
    w.Engine().SetTimeScale(1);
    w.Step(3);
    // The part of a step left before the pause still counts: 0.1 s in all makes 5 steps.
    EXPECT_EQ(probe.fixedUpdates, stepsBefore + 3);
}

TEST(Frame, NegativeTimeScaleOrDeltaNeverRunsTheClockBackwards) {
    Testing::TestWorld w;
    w.Step(2);
    const double before = w.Engine().GetClock().time;
    w.Engine().SetTimeScale(-2);
    w.Step(1);
    EXPECT_EQ(w.Engine().GetClock().timeScale, 0.0f);
    w.Engine().SetTimeScale(1);
    w.Step(1, -1.0f);
    EXPECT_EQ(w.Engine().GetClock().time, before);
    EXPECT_EQ(w.Engine().GetClock().deltaTime, 0.0f);
}

} // namespace
