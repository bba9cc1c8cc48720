#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/StreamHub.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Platform;

// What the components of one scene did. Handlers hold it by value, never the component or its
// scene: a callback that outlives its scene shows up here as a count that still grows, not as a
// read of freed memory.
struct Calls {
    int sequenceSteps = 0;
    int frames = 0;
    int timers = 0;
    int rings = 0;
    int destroyed = 0;
};
// Handed to the components a scene builds; a test swaps it before each load.
std::shared_ptr<Calls> Current = std::make_shared<Calls>();

// Raises its event once per frame.
class Bell : public Component {
public:
    static void Declare(ComponentDeclaration<Bell>&) {}
    EventView<> Rang() { return _rang; }

protected:
    void Update() override { _rang.Raise(); }

private:
    Event<> _rang;
};

// Keeps one of everything that calls back later, and a looping sound on its object.
class Busy : public Component {
public:
    Ref<Bell> _bell;
    static void Declare(ComponentDeclaration<Busy>& d) { d.Field("_bell", &Busy::_bell); }

protected:
    void Awake() override { _calls = Current; }
    void Start() override {
        auto calls = _calls;
        StartSequence(Steps(calls));
        _everyFrame = Streams::EveryUpdate(*this).Subscribe([calls](const int64_t&) { ++calls->frames; });
        // Far off: it must still be waiting when the scene goes.
        _timer = Streams::Timer(*this, 1000).Subscribe([calls](const int64_t&) { ++calls->timers; });
        _rung = _bell->Rang().Subscribe([calls] { ++calls->rings; });
        GetGameObject().GetComponent<AudioSource>()->Play();
    }
    void OnDestroy() override { ++_calls->destroyed; }

private:
    static Sequence Steps(std::shared_ptr<Calls> calls) {
        for (;;) {
            ++calls->sequenceSteps;
            co_await NextFrame();
        }
    }

    std::shared_ptr<Calls> _calls;
    Disposable _everyFrame;
    Disposable _timer;
    Subscription _rung;
};

// When it goes, hangs a new child under its own object, which plays a loop from its creation.
class Spawner : public Component {
public:
    const AudioClip* _clip = nullptr;
    static void Declare(ComponentDeclaration<Spawner>& d) { d.Field("_clip", &Spawner::_clip); }

protected:
    void Awake() override { _calls = Current; }
    void OnDestroy() override {
        GameObject& child = GetScene().CreateObject("Late", &GetTransform());
        auto& source = child.AddComponent<AudioSource>();
        source.SetClip(_clip);
        source.SetLoop(true);
        source.Play();
        child.AddComponent<Witness>();
    }

private:
    // Counts its own end.
    class Witness : public Component {
    protected:
        void Awake() override { _calls = Current; }
        void OnDestroy() override { ++_calls->destroyed; }

    private:
        std::shared_ptr<Calls> _calls;
    };
    std::shared_ptr<Calls> _calls;
};

std::string SilentWav() {
    const std::vector<int16_t> samples(800, 0);
    const auto bytes = EncodeWav16(samples, 8000);
    return std::string(bytes.begin(), bytes.end());
}

class SceneReload : public ::testing::Test {
protected:
    SceneReload() {
        Current = std::make_shared<Calls>();
        _assets.Write("project.json", R"({"scenes": ["scenes/Busy.json", "scenes/Spawner.json"]})");
        _assets.Write("sounds/hum.wav", SilentWav());
        _assets.Write("scenes/Busy.json", R"({"objects": [
            {"name": "Bell", "components": [{"type": "Bell"}]},
            {"name": "Worker", "components": [
                {"type": "AudioSource", "_clip": "sounds/hum.wav", "_loop": true},
                {"type": "Busy", "_bell": "Bell"}]}]})");
        _assets.Write("scenes/Spawner.json", R"({"objects": [
            {"name": "Nest", "components": [{"type": "Spawner", "_clip": "sounds/hum.wav"}]}]})");
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        options.registerMore = [](ComponentRegistry& r) {
            r.Register<Bell>("Bell");
            r.Register<Busy>("Busy");
            r.Register<Spawner>("Spawner");
        };
        _world = std::make_unique<Testing::TestWorld>(options);
    }

    Testing::TestWorld& World() { return *_world; }
    Engine& GetEngine() { return _world->Engine(); }
    std::array<size_t, static_cast<size_t>(FrameStage::Count)> HookHandlers() {
        std::array<size_t, static_cast<size_t>(FrameStage::Count)> counts{};
        for (size_t i = 0; i < counts.size(); ++i) {
            counts[i] = GetEngine().Hook(static_cast<FrameStage>(i)).HandlerCount();
        }
        return counts;
    }
    // Reloads scene `index` in the background, held until it is read, then let through.
    void ReloadHeld(int index) {
        auto op = GetEngine().Scenes().LoadSceneAsync(index);
        op->SetAllowSceneActivation(false);
        ASSERT_TRUE(World().StepUntil([&op] { return op->Progress() >= 0.9f || op->IsDone(); }, 5000));
        ASSERT_FALSE(op->Failed()) << op->Error();
        Scene* before = GetEngine().ActiveScene();
        World().Step(3);
        EXPECT_EQ(GetEngine().ActiveScene(), before) << "activated while held";
        EXPECT_FALSE(op->IsDone());
        op->SetAllowSceneActivation(true);
        World().Step();
        EXPECT_TRUE(op->IsDone());
        EXPECT_NE(GetEngine().ActiveScene(), before);
    }

    Testing::TempDir _assets{"quillmere-reload"};
    std::unique_ptr<Testing::TestWorld> _world;
};

TEST_F(SceneReload, NothingOfTheOldSceneRunsAfterAReload) {
    World().LoadScene(0);
    World().Step(5);
    const auto first = Current;
    ASSERT_GT(first->sequenceSteps, 0);
    ASSERT_GT(first->frames, 0);
    ASSERT_GT(first->rings, 0);
    Scene& scene = *GetEngine().ActiveScene();
    EXPECT_EQ(scene.Sequences().Count(), 1u);
    EXPECT_EQ(scene.Streams().Count(), 2u) << "the per-frame stream and the timer";
    EXPECT_EQ(GetEngine().Extension<AudioSystem>().PlayingCount(), 1u);
    const size_t objects = scene.ObjectCount();
    const size_t components = scene.ComponentCount();
    const size_t handles = scene.Handles()->LiveCount();
    const auto hooks = HookHandlers();
    std::weak_ptr<Detail::HandleTable> oldHandles = scene.Handles();

    for (int reload = 1; reload <= 3; ++reload) {
        SCOPED_TRACE(reload);
        const auto old = Current;
        Current = std::make_shared<Calls>();
        ReloadHeld(0);
        const Calls seen = *old;
        EXPECT_EQ(seen.destroyed, 1);
        // Well past the old timer's time: nothing of the old scene may hear of it.
        World().StepSeconds(1001);
        EXPECT_EQ(old->sequenceSteps, seen.sequenceSteps);
        EXPECT_EQ(old->frames, seen.frames);
        EXPECT_EQ(old->rings, seen.rings);
        EXPECT_EQ(old->timers, seen.timers);
        if (reload == 1) {
            EXPECT_EQ(seen.timers, 0) << "the first scene's timer was still waiting when it went";
        }
        EXPECT_EQ(old->destroyed, 1);
        EXPECT_TRUE(oldHandles.expired()) << "a reference into the old scene is still held";
        // The new scene runs the same things, once each.
        EXPECT_GT(Current->frames, 0);
        EXPECT_EQ(Current->timers, 1);
        Scene& now = *GetEngine().ActiveScene();
        EXPECT_EQ(now.Sequences().Count(), 1u);
        EXPECT_EQ(now.Streams().Count(), 1u) << "the per-frame stream; the timer has fired";
        EXPECT_EQ(now.ObjectCount(), objects);
        EXPECT_EQ(now.ComponentCount(), components);
        EXPECT_EQ(now.Handles()->LiveCount(), handles);
        EXPECT_EQ(HookHandlers(), hooks);
        EXPECT_EQ(GetEngine().Extension<AudioSystem>().PlayingCount(), 1u) << "the new scene's loop only";
        oldHandles = now.Handles();
    }
}

// What a component hangs under its own object while it is being destroyed goes with the object,
// whichever way the object goes.
TEST_F(SceneReload, ChildrenMadeDuringTeardownAreTornDownToo) {
    enum class Way { SceneReplaced, DestroyImmediate, DestroyAtFrameEnd };
    for (Way way : {Way::SceneReplaced, Way::DestroyImmediate, Way::DestroyAtFrameEnd}) {
        SCOPED_TRACE(static_cast<int>(way));
        World().LoadScene(1);
        World().Step();
        // The scene replaced above had a nest of its own, which hung its child as it went.
        *Current = Calls{};
        const auto calls = Current;
        Scene& scene = *GetEngine().ActiveScene();
        GameObject* nest = scene.Find("Nest");
        ASSERT_NE(nest, nullptr);
        switch (way) {
        case Way::SceneReplaced:
            ReloadHeld(1);
            break;
        case Way::DestroyImmediate:
            scene.DestroyImmediate(*nest);
            break;
        case Way::DestroyAtFrameEnd:
            scene.Destroy(*nest);
            World().Step();
            break;
        }
        EXPECT_EQ(calls->destroyed, 1) << "the late child never heard its end";
        EXPECT_EQ(GetEngine().Extension<AudioSystem>().PlayingCount(), 0u) << "its loop plays on";
        if (way != Way::SceneReplaced) {
            EXPECT_EQ(scene.ObjectCount(), 0u);
            EXPECT_EQ(scene.Find("Nest"), nullptr);
            World().Step(2);
        }
    }
}

// A background load still pending when the engine goes: the read is waited for, and whoever kept
// the operation reads that it will never be activated.
TEST_F(SceneReload, APendingLoadOutlivedByItsOperationEndsAsFailed) {
    enum class When { WhileReading, OnceReadAndHeld, AllowedButNoFrameSince };
    for (When when : {When::WhileReading, When::OnceReadAndHeld, When::AllowedButNoFrameSince}) {
        SCOPED_TRACE(static_cast<int>(when));
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        options.registerMore = [](ComponentRegistry& r) {
            r.Register<Bell>("Bell");
            r.Register<Busy>("Busy");
            r.Register<Spawner>("Spawner");
        };
        auto world = std::make_unique<Testing::TestWorld>(options);
        world->LoadScene(0);
        world->Step();
        auto op = world->Engine().Scenes().LoadSceneAsync(0);
        op->SetAllowSceneActivation(false);
        if (when != When::WhileReading) {
            ASSERT_TRUE(world->StepUntil([&op] { return op->Progress() >= 0.9f || op->IsDone(); }, 5000));
        }
        if (when == When::AllowedButNoFrameSince) {
            op->SetAllowSceneActivation(true);
        }
        world.reset();
        EXPECT_TRUE(op->IsDone());
        EXPECT_TRUE(op->Failed());
        EXPECT_NE(op->Error().find("scene manager was destroyed"), std::string::npos) << op->Error();
        EXPECT_LT(op->Progress(), 1.0f);
    }
}

} // namespace
