// The next level reloads the shipped scene in the background; whatever the old scene had going must
// end with it. Thirty reloads, with sounds, sequences and streams running, and every count checked
// against the first load's.

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/StreamHub.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/scene/SceneManager.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace {

using namespace Platform;

constexpr int Reloads = 30;
constexpr int FramesBetween = 20;

// What the test starts in a scene; held by value by every handler.
struct Calls {
    int sequenceSteps = 0;
    int frames = 0;
};

Sequence Steps(std::shared_ptr<Calls> calls) {
    for (;;) {
        ++calls->sequenceSteps;
        co_await NextFrame();
    }
}

struct Counts {
    size_t objects = 0;
    size_t components = 0;
    size_t handles = 0;
    size_t sequences = 0;
    size_t streams = 0;
    int bodies = 0;
    size_t cameras = 0;
    size_t sounds = 0;
    std::array<size_t, static_cast<size_t>(FrameStage::Count)> hooks{};
    int textures = 0;
    int captions = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    out << "objects " << c.objects << ", components " << c.components << ", handles " << c.handles
        << ", sequences " << c.sequences << ", streams " << c.streams << ", bodies " << c.bodies << ", cameras "
        << c.cameras << ", sounds " << c.sounds << ", textures " << c.textures << ", captions " << c.captions
        << ", hooks";
    for (size_t h : c.hooks) {
        out << " " << h;
    }
    return out;
}

class ShippedSceneReload : public ::testing::Test {
protected:
    Counts Measure() {
        Engine& engine = _world.Engine();
        Scene& scene = *engine.ActiveScene();
        Counts c;
        c.objects = scene.ObjectCount();
        c.components = scene.ComponentCount();
        c.handles = scene.Handles()->LiveCount();
        c.sequences = scene.Sequences().Count();
        c.streams = scene.Streams().Count();
        const auto* physics = scene.FindExtension<PhysicsWorld2D>();
        c.bodies = physics != nullptr ? physics->BodyCount() : 0;
        const auto* cameras = scene.FindExtension<CameraSystem>();
        c.cameras = cameras != nullptr ? cameras->RegisteredCount() : 0;
        c.sounds = engine.Extension<AudioSystem>().PlayingCount();
        for (size_t i = 0; i < c.hooks.size(); ++i) {
            c.hooks[i] = engine.Hook(static_cast<FrameStage>(i)).HandlerCount();
        }
        c.textures = _image.Textures().Size();
        c.captions = _image.Captions().Size();
        return c;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            _world.Step();
            _image.Draw(*_world.Engine().ActiveScene());
        }
    }

    // What a level has going besides the scene's own: every sound source played (the first as a
    // loop), a sequence and a per-frame stream on one of the scene's components.
    std::shared_ptr<Calls> StartThings() {
        Scene& scene = *_world.Engine().ActiveScene();
        auto sources = scene.FindComponents<AudioSource>();
        EXPECT_FALSE(sources.empty());
        for (size_t i = 0; i < sources.size(); ++i) {
            sources[i]->SetLoop(i == 0 || sources[i]->Loop());
            sources[i]->Play();
        }
        auto calls = std::make_shared<Calls>();
        Component& host = *scene.Objects().front()->Components().front();
        host.StartSequence(Steps(calls));
        _stream = Streams::EveryUpdate(host).Subscribe([calls](const int64_t&) { ++calls->frames; });
        return calls;
    }

    Testing::GameWorld _world;
    Sdl::SceneRenderer _image{180, 320};
    Disposable _stream;
};

TEST_F(ShippedSceneReload, ThirtyBackgroundReloadsLeaveEveryCountWhereTheFirstLoadHadIt) {
    _world.LoadScene(0);
    Frames(1);
    auto calls = StartThings();
    Frames(FramesBetween);
    ASSERT_GT(calls->sequenceSteps, 0);
    ASSERT_GT(calls->frames, 0);
    const Counts first = Measure();
    ASSERT_GT(first.sounds, 0u);
    std::weak_ptr<Detail::HandleTable> oldHandles = _world.Engine().ActiveScene()->Handles();
    std::cout << "after the first load: " << first << "\n";

    Counts last;
    for (int reload = 1; reload <= Reloads; ++reload) {
        SCOPED_TRACE(reload);
        auto op = _world.Engine().Scenes().LoadSceneAsync(0);
        op->SetAllowSceneActivation(false);
        Scene* before = _world.Engine().ActiveScene();
        for (int frame = 0; frame < 5000 && op->Progress() < 0.9f && !op->IsDone(); ++frame) {
            // The read runs on another thread: give it the time a frame would.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frames(1);
        }
        ASSERT_FALSE(op->Failed()) << op->Error();
        ASSERT_GE(op->Progress(), 0.9f);
        // Held: the old level runs on, the new one waits.
        Frames(3);
        EXPECT_EQ(_world.Engine().ActiveScene(), before);
        EXPECT_FALSE(op->IsDone());
        EXPECT_FLOAT_EQ(op->Progress(), 0.9f);

        op->SetAllowSceneActivation(true);
        const Calls seen = *calls;
        Frames(1);
        ASSERT_TRUE(op->IsDone());
        ASSERT_NE(_world.Engine().ActiveScene(), before);
        EXPECT_TRUE(oldHandles.expired()) << "a reference into the old scene is still held";

        const auto old = calls;
        calls = StartThings();
        Frames(FramesBetween);
        EXPECT_EQ(old->sequenceSteps, seen.sequenceSteps) << "the old scene's sequence still runs";
        EXPECT_EQ(old->frames, seen.frames) << "the old scene's stream still runs";
        last = Measure();
        EXPECT_EQ(last, first);
        oldHandles = _world.Engine().ActiveScene()->Handles();
    }
    std::cout << "after " << Reloads << " reloads: " << last << "\n";
}

} // namespace
