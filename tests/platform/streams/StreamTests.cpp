/*
 * Exercises the engine's per-frame streams and timers by stepping a test world a known number of
 * frames and comparing what handlers recorded with exact frame numbers. Subscriptions belong to a
 * component and are held through a Disposable, so the tests end them from both sides: dropping,
 * overwriting or disposing the handle, and destroying the owner. The count of live entries in the
 * scene's stream hub then shows whether anything was left behind. Timer expectations rest on the
 * frame length, which for a plain step matches 1/60 second: 0.05 s is due after 3 frames. The last
 * test builds its own runtime, because it needs a different error policy.
 */
#include "platform/Runtime.h"
#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/StreamHub.h"
#include "platform/scene/SceneManager.h"
#include "platform/streams/Observable.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using Frames = std::vector<int64_t>;

// Adds no behaviour; it exists so that streams have an owner that can be destroyed.
class Host : public Component {};

// Member order matters: `scene` is taken from `w` and `host` is created in `scene`, so each must
// be initialised after the one before it. Both are references into the world and are valid only
// while `w` lives.
struct StreamTest : ::testing::Test {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    Host& host = scene.CreateObject("Host").AddComponent<Host>();

    int64_t Frame() { return w.Engine().GetClock().frameCount; }
    // Entries still held by the scene's hub. Tests expect 0 here after a stream ends, which a
    // handler that merely stopped being called would not prove.
    size_t Live() { return scene.Streams().Count(); }
};

// After 4 steps the frame count is 4. Subscribing delivers nothing by itself, so the first value
// is 5, and three more steps give 5, 6, 7.
TEST_F(StreamTest, EveryUpdateGivesTheFrameCountFromTheFrameAfterSubscribing) {
    w.Step(4);
    Frames got;
    Disposable d = Streams::EveryUpdate(host).Subscribe([&](const int64_t& f) { got.push_back(f); });
    EXPECT_TRUE(got.empty());
    w.Step(3);
    EXPECT_EQ(got, (Frames{5, 6, 7}));
    EXPECT_FALSE(d.IsDisposed());
}

// The inner stream is added while frame 2 is being delivered. It must not see 2, so over four
// steps it gets only 3 and 4.
TEST_F(StreamTest, ASubscriptionMadeInsideATickStartsInTheNextFrame) {
    Frames outer;
    Frames inner;
    // Holds the inner handle beyond the handler that creates it; as a local there it would be
    // dropped, and the subscription ended, before frame 3.
    std::vector<Disposable> keep;
    keep.push_back(Streams::EveryUpdate(host).Subscribe([&](const int64_t& f) {
        outer.push_back(f);
        if (f == 2) {
            keep.push_back(
                Streams::EveryUpdate(host).Subscribe([&](const int64_t& g) { inner.push_back(g); }));
        }
    }));
    w.Step(4);
    EXPECT_EQ(outer, (Frames{1, 2, 3, 4}));
    EXPECT_EQ(inner, (Frames{3, 4}));
}

// The hub runs a handler from its own entry, which must stay put while the handler makes the hub's
// list grow many times over. A handler this small is kept inside the entry itself, so an address
// sanitizer run sees it if the entry moves under it.
TEST_F(StreamTest, AHandlerThatAddsManyMoreKeepsItsOwnStateThroughout) {
    struct State {
        StreamHub* hub;
        Host* owner;
        std::vector<Disposable> keep;
        std::vector<int64_t> outer;
        int inner = 0;
    } state{&scene.Streams(), &host, {}, {}};
    // The lambda captures a single pointer to keep it small; everything it changes lives in
    // `state`. Returning true keeps the entry in the hub, which is why it runs again in frames 2
    // and 3.
    state.keep.push_back(state.hub->Add(&host, [s = &state](const Clock& clock) {
        if (clock.frameCount == 2) {
            for (int i = 0; i < 100; ++i) {
                s->keep.push_back(s->hub->Add(s->owner, [s](const Clock&) {
                    ++s->inner;
                    return true;
                }));
            }
        }
        // Read after the growth, through what the handler holds.
        s->outer.push_back(clock.frameCount);
        return true;
    }));
    w.Step(3);
    EXPECT_EQ(state.outer, (Frames{1, 2, 3}));
    // The 100 handlers added in frame 2 first run in frame 3, the last one stepped, so each counts
    // once.
    EXPECT_EQ(state.inner, 100);
}

TEST_F(StreamTest, WhereFilters) {
    Frames got;
    Disposable d = Streams::EveryUpdate(host)
                       .Where([](int64_t f) { return f % 3 == 0; })
                       .Subscribe([&](const int64_t& f) { got.push_back(f); });
    w.Step(10);
    EXPECT_EQ(got, (Frames{3, 6, 9}));
}

// Value and frame are separate expectations because they differ for timers: a 0.05 s timer
// delivers the value 0, in frame 3.
struct FirstCase {
    const char* name;
    std::function<Observable<int64_t>(Host&)> source;
    int64_t expectedValue;
    int64_t expectedFrame;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
[[maybe_unused]] void PrintTo(const FirstCase& c, std::ostream* os) { *os << c.name; }


class First : public StreamTest, public ::testing::WithParamInterface<FirstCase> {};

// Twenty steps run far beyond each expected frame, so a second value from a per-frame source would
// show up in `values`. The handle must report itself disposed without anyone calling Dispose.
TEST_P(First, DeliversOneValueThenCompletesAndDisposes) {
    const FirstCase& c = GetParam();
    Frames values;
    Frames valueFrames;
    int completions = 0;
    Disposable d = c.source(host).First().Subscribe(
        [&](const int64_t& v) {
            values.push_back(v);
            valueFrames.push_back(Frame());
        },
        [&] { ++completions; });
    w.Step(20);
    EXPECT_EQ(values, Frames{c.expectedValue});
    EXPECT_EQ(valueFrames, Frames{c.expectedFrame});
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(d.IsDisposed());
    EXPECT_EQ(Live(), 0u);
}

// The filtered per-frame case skips 1 to 4 and so delivers 5 in frame 5; the filter on the timer
// accepts everything and must not shift its frame.
INSTANTIATE_TEST_SUITE_P(
    Stream, First,
    ::testing::Values(
        FirstCase{"EveryUpdate", [](Host& h) { return Streams::EveryUpdate(h); }, 1, 1},
        FirstCase{"FilteredEveryUpdate",
                  [](Host& h) { return Streams::EveryUpdate(h).Where([](int64_t f) { return f > 4; }); }, 5,
                  5},
        FirstCase{"Timer", [](Host& h) { return Streams::Timer(h, 0.05f); }, 0, 3},
        FirstCase{"FilteredTimer",
                  [](Host& h) { return Streams::Timer(h, 0.05f).Where([](int64_t) { return true; }); }, 0,
                  3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StreamTest, DisposeInsideOnNextEndsTheSubscriptionAtOnce) {
    Frames got;
    // Declared before it is assigned so that the handler can capture it by reference. The first
    // value comes a frame after subscribing, so the handle is filled in by the time the handler
    // uses it.
    Disposable d;
    d = Streams::EveryUpdate(host).Subscribe([&](const int64_t& f) {
        got.push_back(f);
        if (f == 2) {
            d.Dispose();
        }
    });
    w.Step(5);
    EXPECT_EQ(got, (Frames{1, 2}));
    EXPECT_TRUE(d.IsDisposed());
    EXPECT_EQ(Live(), 0u);

    // A timer disposed in its own onNext does not complete either.
    int completions = 0;
    Disposable t;
    t = Streams::Timer(host, 0).Subscribe([&](const int64_t&) { t.Dispose(); }, [&] { ++completions; });
    w.Step(2);
    EXPECT_TRUE(t.IsDisposed());
    EXPECT_EQ(completions, 0);
}

TEST_F(StreamTest, TheHandleOwnsTheSubscriptionDroppingOrOverwritingItEnds) {
    int dropped = 0;
    int first = 0;
    int second = 0;
    {
        // Goes out of scope before any step, so its handler must never run.
        Disposable scoped = Streams::EveryUpdate(host).Subscribe([&](const int64_t&) { ++dropped; });
    }
    Disposable handle = Streams::EveryUpdate(host).Subscribe([&](const int64_t&) { ++first; });
    w.Step(1);
    // Assigning over a live handle ends the old subscription. `first` saw only frame 1, while
    // `second` gets the three frames that follow.
    handle = Streams::EveryUpdate(host).Subscribe([&](const int64_t&) { ++second; });
    w.Step(3);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(Live(), 1u);

    // A move hands the subscription on; the moved-from handle ends nothing.
    Disposable moved = std::move(handle);
    EXPECT_TRUE(handle.IsDisposed()); // NOLINT(bugprone-use-after-move): the contract under test
    // Must do nothing: `second` goes on from 3 to 5 over the next two steps, now through `moved`.
    handle.Dispose();
    w.Step(2);
    EXPECT_EQ(second, 5);
    moved.Dispose();
    w.Step(2);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(Live(), 0u);

    // First and Where hand their source's subscription to the same handle.
    int firsts = 0;
    {
        Disposable f = Streams::Timer(host, 1).Where([](int64_t) { return true; }).First().Subscribe(
            [&](const int64_t&) { ++firsts; });
        // The chain of timer, filter and First takes one hub entry, not three.
        EXPECT_EQ(Live(), 1u);
    }
    // The timer would be due after 60 frames; 120 steps show that dropping the handle cancelled
    // it.
    w.Step(120);
    EXPECT_EQ(firsts, 0);
    EXPECT_EQ(Live(), 0u);
}

// A plain object (not a component) holding a handle whose handler calls into it: dropping the object
// must end the timer, or the handler runs on freed memory.
TEST_F(StreamTest, AHandlerCannotOutliveTheObjectHoldingItsHandle) {
    struct Listener {
        int fired = 0;
        Disposable timer;
    };
    auto listener = std::make_unique<Listener>();
    Listener* raw = listener.get();
    listener->timer = Streams::Timer(host, 0.05f).Subscribe([raw](const int64_t&) { ++raw->fired; });
    listener.reset();
    // Ten steps pass the third frame, in which the timer would have written through `raw`.
    w.Step(10);
    EXPECT_EQ(Live(), 0u);
}

struct OwnerEndCase {
    const char* name;
    bool immediate;
    int64_t lastFrame; // the last frame the owner's stream gives a value in
};
[[maybe_unused]] void PrintTo(const OwnerEndCase& c, std::ostream* os) { *os << c.name; }


class OwnerEnds : public StreamTest, public ::testing::WithParamInterface<OwnerEndCase> {};

// The object goes after frame 2. With Destroy its stream still delivers in frame 3; with
// DestroyImmediate frame 2 is the last. The 0.5 s timer would be due around frame 30, well inside
// the 60 steps that follow, so a count of 0 means it ended with its owner. The other object's
// stream gets all 2 + 60 = 62 frames and is the one entry left.
TEST_P(OwnerEnds, TheSubscriptionsItOwns) {
    auto& other = scene.CreateObject("Other").AddComponent<Host>();
    Frames owned;
    Frames kept;
    int timerFired = 0;
    Disposable a = Streams::EveryUpdate(host).Subscribe([&](const int64_t& f) { owned.push_back(f); });
    Disposable b = Streams::Timer(host, 0.5f).Subscribe([&](const int64_t&) { ++timerFired; });
    Disposable c = Streams::EveryUpdate(other).Subscribe([&](const int64_t& f) { kept.push_back(f); });
    w.Step(2);
    if (GetParam().immediate) {
        scene.DestroyImmediate(host.GetGameObject());
    } else {
        scene.Destroy(host.GetGameObject());
    }
    w.Step(60);
    ASSERT_FALSE(owned.empty());
    EXPECT_EQ(owned.back(), GetParam().lastFrame);
    EXPECT_EQ(timerFired, 0);
    EXPECT_EQ(kept.size(), 62u);
    EXPECT_EQ(Live(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stream, OwnerEnds,
                         ::testing::Values(OwnerEndCase{"Destroy", false, 3},
                                           OwnerEndCase{"DestroyImmediate", true, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

// `delta` is the length of each stepped frame, so the expected frame is the first at which the
// summed deltas reach `seconds`.
struct TimerCase {
    const char* name;
    bool realtime;
    float seconds;
    float delta;
    int64_t frame; // frames after subscribing in which it fires
};
[[maybe_unused]] void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }


class Timers : public StreamTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(Timers, FireOnceWhenTheirTimeHasPassed) {
    const TimerCase& c = GetParam();
    // Steps ahead first, so that frames counted from subscribing differ from the absolute frame
    // count.
    w.Step(2, c.delta);
    const int64_t start = Frame();
    Frames fired;
    int completions = 0;
    auto source = c.realtime ? Streams::TimerRealtime(host, c.seconds) : Streams::Timer(host, c.seconds);
    // Adding `v` checks the value too: a timer delivers 0, and anything else would shift the
    // recorded frame.
    Disposable d = source.Subscribe([&](const int64_t& v) { fired.push_back(Frame() - start + v); },
                                    [&] { ++completions; });
    // The 30 extra frames would reveal a timer that fires again.
    w.Step(static_cast<int>(c.frame) + 30, c.delta);
    EXPECT_EQ(fired, Frames{c.frame});
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Live(), 0u);
}

// A zero timer still waits for the next frame rather than firing inside Subscribe. One second at
// 1/60 takes 60 frames, and 0.3 s at 0.1 takes 3; being a single frame early or late fails the
// case.
INSTANTIATE_TEST_SUITE_P(Stream, Timers,
                         ::testing::Values(TimerCase{"Zero", false, 0, 1.0f / 60, 1},
                                           TimerCase{"Seconds005At60", false, 0.05f, 1.0f / 60, 3},
                                           TimerCase{"Seconds1At60", false, 1, 1.0f / 60, 60},
                                           TimerCase{"Seconds03At10", false, 0.3f, 0.1f, 3},
                                           TimerCase{"Realtime005At60", true, 0.05f, 1.0f / 60, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

// At scale 0 the 120 steps add nothing to the game timer, while the realtime one fires once. Back
// at scale 1, two steps make about 0.033 s, still short of 0.05, and the third fires it.
TEST_F(StreamTest, TimeScaleZeroHoldsTheTimerButNotTheRealtimeTimer) {
    int game = 0;
    int real = 0;
    Disposable a = Streams::Timer(host, 0.05f).Subscribe([&](const int64_t&) { ++game; });
    Disposable b = Streams::TimerRealtime(host, 0.05f).Subscribe([&](const int64_t&) { ++real; });
    w.Engine().SetTimeScale(0);
    w.Step(120);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    w.Engine().SetTimeScale(1);
    w.Step(2);
    EXPECT_EQ(game, 0);
    w.Step(1);
    EXPECT_EQ(game, 1);
}

TEST_F(StreamTest, ATimerDisposedBeforeItsTimeNeverFires) {
    int fired = 0;
    int completions = 0;
    Disposable d =
        Streams::Timer(host, 0.05f).Subscribe([&](const int64_t&) { ++fired; }, [&] { ++completions; });
    // One of the three frames the timer needs, so it is disposed while still waiting.
    w.Step(1);
    d.Dispose();
    w.Step(10);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(completions, 0);
}

// Destroys its own object from within its stream handler, then writes to a member, so the
// component's memory has to outlast the call. The handle is a member too, and is torn down while
// its own handler is running.
class SelfDestroyer : public Component {
public:
    int values = 0;
    Disposable subscription;

protected:
    void Start() override {
        subscription = Streams::EveryUpdate(*this).Subscribe([this](const int64_t&) {
            GetScene().DestroyImmediate(GetGameObject());
            // The owner is torn down but its memory lasts until the stream stage is over.
            ++values;
        });
    }
};

TEST_F(StreamTest, AHandlerMayDestroyItsOwnerAtOnce) {
    scene.CreateObject("Destroyer").AddComponent<SelfDestroyer>();
    w.Step(5);
    EXPECT_EQ(scene.Find("Destroyer"), nullptr);
    EXPECT_EQ(Live(), 0u);
}

// Subscribes after destroying its own object, while its Update is still on the stack. Each source
// must hand back a handle that is already disposed.
class LateSubscriber : public Component {
public:
    int values = 0;
    // Set by the test after the component is added and before the first step; Update uses it
    // without a null check.
    std::vector<bool>* disposed = nullptr;

protected:
    void Update() override {
        GetScene().DestroyImmediate(GetGameObject());
        // Too late: a subscription would outlive its owner.
        auto count = [this](const int64_t&) { ++values; };
        // A braced list needs one element type, so this also relies on First returning the same
        // observable type as its source.
        for (const auto& source : {Streams::EveryUpdate(*this), Streams::Timer(*this, 0),
                                   Streams::TimerRealtime(*this, 0).First()}) {
            disposed->push_back(source.Subscribe(count).IsDisposed());
        }
    }
};

TEST_F(StreamTest, AComponentDestroyedAtOnceGetsNoSubscription) {
    std::vector<bool> disposed;
    scene.CreateObject("Doomed").AddComponent<LateSubscriber>().disposed = &disposed;
    w.Step(5);
    // Three entries after five steps also show that Update ran only once.
    EXPECT_EQ(disposed, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Live(), 0u);
    EXPECT_EQ(scene.Find("Doomed"), nullptr);
}

// The handler counts before it throws, so frame 2 is included: 1 + 1 + 2 = 4 calls. A throw must
// not end the subscription that raised it.
TEST_F(StreamTest, AnExceptionInAHandlerReachesTheCallerAndTheStreamsGoOn) {
    int calls = 0;
    Disposable d = Streams::EveryUpdate(host).Subscribe([&](const int64_t& f) {
        ++calls;
        if (f == 2) {
            throw std::runtime_error("handler failed");
        }
    });
    w.Step(1);
    EXPECT_THROW(w.Step(1), std::runtime_error);
    w.Step(2);
    EXPECT_EQ(calls, 4);
}

TEST(StreamErrors, UnderTheLogPolicyAThrowingHandlerIsLoggedAndTheFrameGoesOn) {
    // The game's policy: a fault is a warning and the frame runs to its end.
    Testing::TempDir data;
    // The data directory, the runtime and the subscriptions are declared in this order so that
    // they are destroyed in reverse: handles first, then the runtime, then the directory it was
    // given.
    Platform::Runtime::Options options;
    options.assetsRoot = QUILLMERE_SOURCE_ASSETS;
    options.dataDirectory = data.Path();
    options.engine.errorPolicy = ErrorPolicy::Log;
    Platform::Runtime runtime(options);
    LogCapture log(runtime.GetLog());
    Engine& engine = runtime.GetEngine();
    Scene& scene = engine.Scenes().CreateEmpty("log policy");
    auto& host = scene.CreateObject("Host").AddComponent<Host>();

    int failing = 0;
    int after = 0;
    int endOfFrame = 0;
    Disposable a = Streams::EveryUpdate(host).Subscribe([&](const int64_t&) {
        ++failing;
        throw std::runtime_error("handler failed");
    });
    // Subscribed after the failing handler, so it shows that a throw does not cut off the streams
    // behind it in the same frame.
    Disposable b = Streams::EveryUpdate(host).Subscribe([&](const int64_t&) { ++after; });
    // Shows that the frame also reaches its last stage after the fault.
    Subscription hook = engine.Hook(FrameStage::EndOfFrame).Subscribe([&] { ++endOfFrame; });
    for (int i = 0; i < 3; ++i) {
        engine.Frame(1.0f / 60);
    }
    EXPECT_EQ(failing, 3);
    EXPECT_EQ(after, 3);
    EXPECT_EQ(endOfFrame, 3);
    // One entry per throw: the failing handler stays subscribed and is logged again in each of the
    // three frames.
    EXPECT_EQ(log.Count("Error in a stream: handler failed"), 3);
}

} // namespace
