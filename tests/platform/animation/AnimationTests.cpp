/*
 * Drives Animation components through a small test world, one simulated frame at a time, and
 * compares object state, recorded event calls and logged warnings with values worked out by hand.
 * The fixture writes clips as JSON into a temporary folder, loads them through the asset database
 * and attaches them to objects. Receivers on those objects append the events that reach them to a
 * shared list, stamped with the frame number. A test normally sets its components up first, calls
 * Play, then steps the world, because Play itself already applies the values at time 0 and fires
 * the events there. The remaining tests cover automatic playing, clips named by scene files, and
 * the messages for malformed clip files.
 */
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Seconds per frame in most steps, so frame n after Play shows clip time n * 0.1 at normal speed.
// Sums of 0.1f are not exact, which is why sampled values are mostly compared with a tolerance.
constexpr float Delta = 0.1f;

// One event that reached a receiver: its operation and the frame it came in.
struct Call {
    std::string function;
    int64_t frame;
    friend bool operator==(const Call&, const Call&) = default;
};
// GoogleTest finds this through argument-dependent lookup, so a failed comparison of call lists
// prints entries such as Tock@5 instead of raw bytes.
[[maybe_unused]] void PrintTo(const Call& c, std::ostream* os) { *os << c.function << "@" << c.frame; }

// Where animation events land. Its operations are private: events reach them through the registry.
class Receiver final : public Component {
public:
    // The names given here are what a clip's "function" strings are matched against. Taking the
    // member pointers inside the class is what lets the operations stay private.
    static void Declare(ComponentDeclaration<Receiver>& d) {
        d.Method("Tick", &Receiver::Tick);
        d.Method("Tock", &Receiver::Tock);
        d.Method("Original", &Receiver::Original);
        d.Method("AnimationEventCallback", &Receiver::AnimationEventCallback);
        d.Method("Counted", &Receiver::Counted);
    }

    // Outlives the receiver, so a destroyed one can be shown to get nothing more.
    std::vector<Call>* calls = nullptr;
    // Runs after the call is recorded.
    std::function<void(Receiver&)> then;

private:
    // The call is stored before `then` runs, because a handler may look at calls->back() to learn
    // which event it is in. `calls` has to be set before the first event arrives, as it is
    // dereferenced without a check.
    void Record(const char* function) {
        calls->push_back({function, GetEngine().GetClock().frameCount});
        if (then) {
            then(*this);
        }
    }
    void Tick() { Record("Tick"); }
    void Tock() { Record("Tock"); }
    void Original() { Record("Original"); }
    void AnimationEventCallback() { Record("AnimationEventCallback"); }
    // Takes an argument: not something an event can call.
    void Counted(int /*count*/) { Record("Counted"); }
};

// What a caption does with its blinking: no playing on its own, from its very first frame.
class AutomaticOff final : public Component {
public:
    static void Declare(ComponentDeclaration<AutomaticOff>&) {}

protected:
    // Needs an Animation on the same object by the time Start runs, since the result of
    // GetComponent is used unchecked. The order in which the two components were added does not
    // matter.
    void Start() override { GetGameObject().GetComponent<Animation>()->SetPlayAutomatically(false); }
};

// Warnings holding `piece`.
int Warned(Testing::TestWorld& world, const std::string& piece) {
    // Counts warnings, not occurrences: a warning that holds the piece twice still adds 1. A
    // result of 1 therefore shows both that the warning came and that it was not repeated.
    int n = 0;
    for (const std::string& w : world.Log().Warnings()) {
        n += w.find(piece) != std::string::npos ? 1 : 0;
    }
    return n;
}

// Each test gets a fresh fixture, so frame numbers, warnings and recorded calls start from nothing
// and clip names such as "fast" can be used again by another test.
class AnimationTest : public testing::Test {
protected:
    AnimationTest() {
        // The project lists a single scene, so index 0 in LoadScene means Animated.json.
        dir.Write("project.json", R"({"scenes": ["scenes/Animated.json"]})");
        // The null in Caption's "_clips" is deliberate input: an empty slot in the list must not
        // keep the scene from loading.
        dir.Write("scenes/Animated.json", R"({"objects": [
            {"name": "Caption", "components": [
                {"type": "Text", "_text": "Tap to start"},
                {"type": "Animation", "_clip": "animations/ramp.json", "_clips": ["animations/tick.json", null]}]},
            {"name": "Quiet", "components": [
                {"type": "Text"},
                {"type": "Animation", "_clip": "animations/ramp.json"},
                {"type": "AutomaticOff"}]}]})");
        Write("ramp", R"({"length": 1, "curves": [{"property": "alpha", "keys": [[0, 0], [1, 1]]}]})");
        // Tock is listed before Tick although its time is later, so tests that use this clip also
        // depend on events being ordered by time rather than by their place in the file.
        Write("tick", R"({"length": 1, "loop": true, "curves": [{"property": "scale.x", "keys": [[0, 1], [1, 2]]}],
                          "events": [{"time": 0.5, "function": "Tock"}, {"time": 0, "function": "Tick"}]})");
        Testing::TestWorld::Options o;
        o.assets = dir.Path();
        // Quiet names AutomaticOff as a component type in the scene file, so the type has to be
        // registered by that name. Receiver is registered for its declared operations, which
        // events look up.
        o.registerMore = [](ComponentRegistry& r) {
            r.Register<Receiver>("Receiver");
            r.Register<AutomaticOff>("AutomaticOff");
        };
        world = std::make_unique<Testing::TestWorld>(o);
    }

    void Write(const std::string& name, const std::string& text) { dir.Write("animations/" + name + ".json", text); }
    // Looks the clip up by the same path that Write builds. The world already exists by then, so a
    // clip may be written at any point in a test as long as that happens before it is asked for.
    const AnimationClip* Clip(const std::string& name) {
        return world->Runtime().Assets().Get<AnimationClip>("animations/" + name + ".json");
    }
    const AnimationClip* Clip(const std::string& name, const std::string& text) {
        Write(name, text);
        return Clip(name);
    }

    // An object animated by `clip`, left to code to play.
    Animation& Animated(const AnimationClip* clip, const std::string& name = "Animated") {
        // Automatic playing is turned off before any frame runs; otherwise the first step would
        // start the clip by itself and shift the frame numbers the tests count on. A null clip is
        // accepted and gives an animation without a default clip.
        GameObject& o = world->Scene().CreateObject(name);
        auto& animation = o.AddComponent<Animation>();
        animation.SetPlayAutomatically(false);
        animation.SetClip(clip);
        return animation;
    }
    // Calling this twice on one animation adds a second receiver that shares the list, so one
    // event then leaves two entries. A test that wants separate lists points `calls` elsewhere
    // afterwards.
    Receiver& Receive(Animation& animation) {
        auto& r = animation.GetGameObject().AddComponent<Receiver>();
        r.calls = &calls;
        return r;
    }
    // 0 until the first step and n after n steps, whatever the length of the frames.
    int64_t Frame() { return world->Engine().GetClock().frameCount; }

    // Declared before `world` and so destroyed after it: the folder stays in place for as long as
    // the world that reads from it.
    Testing::TempDir dir{"quillmere-animation"};
    std::unique_ptr<Testing::TestWorld> world;
    std::vector<Call> calls;
};

TEST_F(AnimationTest, ACurveIsStraightBetweenKeysAndFlatOutsideThem) {
    // Two keys share time 1, which makes a jump: the curve falls towards 0.5 and is 3 from time 1
    // on. Just before it, at 0.9999, the value is 1 - 0.5 * 0.3999 / 0.4 = 0.500125; at exactly 1
    // the later key wins.
    const AnimationClip* clip = Clip("shape", R"({"length": 2, "curves": [
        {"property": "position.y", "keys": [[0.2, 0], [0.6, 1], [1, 0.5], [1, 3], [1.4, 3]]}]})");
    struct Row {
        float time;
        float value;
    };
    // Times outside the keys take the nearest key's value: -1 gives 0 from the key at 0.2, and 5
    // gives 3 from the key at 1.4, although 5 is also past the clip's length of 2.
    for (const Row& row : std::vector<Row>{{-1, 0},
                                           {0, 0},
                                           {0.2f, 0},
                                           {0.4f, 0.5f},
                                           {0.6f, 1},
                                           {0.8f, 0.75f},
                                           {0.9999f, 0.500125f},
                                           {1, 3},
                                           {1.2f, 3},
                                           {5, 3}}) {
        EXPECT_NEAR(clip->curves[0].Evaluate(row.time), row.value, 1e-4f) << "at " << row.time;
    }
}

TEST_F(AnimationTest, PlayingSamplesTheClipOnTheGameClockEveryFrame) {
    // The second curve has a single key, which makes it a constant: z is 5 from the moment of
    // Play. No curve names scale.y, so it must keep its 1.
    Animation& animation = Animated(Clip("grow", R"({"length": 1.2, "curves": [
        {"property": "scale.x", "keys": [[0.2, 1], [0.6, 3], [1, 2]]},
        {"property": "position.z", "keys": [[0, 5]]}]})"));
    Transform& t = animation.GetTransform();
    ASSERT_TRUE(animation.Play());
    // Frames of 0.1 s: before the first key, between keys, on them and past the last one.
    const std::vector<float> expected{1, 1, 1, 1.5f, 2, 2.5f, 3, 2.75f, 2.5f, 2.25f, 2, 2};
    // The checks come before the step, so entry 0 tests what Play itself applied. The twelfth step
    // then reaches 1.2 s, the clip's end, and the Play that follows starts again from 0.
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        EXPECT_NEAR(t.LocalScale().x, expected[frame], 1e-4f) << "frame " << frame;
        EXPECT_FLOAT_EQ(t.LocalPosition().z, 5) << "frame " << frame;
        EXPECT_FLOAT_EQ(t.LocalScale().y, 1) << "frame " << frame;
        world->Step(1, Delta);
    }
    // Half speed: 0.1 s of frames is 0.05 s of clip.
    ASSERT_TRUE(animation.Play());
    world->Engine().SetTimeScale(0.5f);
    // Six frames give 6 * 0.05 = 0.3 s of clip, the same point as entry 3 above.
    world->Step(6, Delta);
    EXPECT_NEAR(t.LocalScale().x, 1.5f, 1e-4f);
}

TEST_F(AnimationTest, ALoopingClipWrapsAndKeepsPlaying) {
    Animation& animation = Animated(Clip("tick"));
    ASSERT_TRUE(animation.Play());
    Transform& t = animation.GetTransform();
    // The first number is a total frame count, not a number of steps. Frame 10 is clip time 1,
    // which already counts as time 0 of the next pass: the scale is 1, not the last key's 2. Frame
    // 25 is 2.5 s, so 0.5 s into the third pass.
    for (const auto& [frames, scale] : std::vector<std::pair<int, float>>{{3, 1.3f}, {10, 1}, {12, 1.2f}, {25, 1.5f}}) {
        world->Step(frames - static_cast<int>(Frame()), Delta);
        EXPECT_NEAR(t.LocalScale().x, scale, 1e-4f) << "frame " << frames;
        EXPECT_TRUE(animation.IsPlaying());
    }
}

TEST_F(AnimationTest, AClipThatDoesNotLoopEndsOnItsLastValuesAndStops) {
    // The event sits exactly at the clip's length, so it must still fire in the frame that ends
    // the play.
    Animation& animation = Animated(Clip("pop", R"({"length": 0.4, "curves": [
        {"property": "scale.y", "keys": [[0, 0], [0.2, 4], [0.4, 2]]}],
        "events": [{"time": 0.4, "function": "Tock"}]})"));
    Receive(animation);
    Transform& t = animation.GetTransform();
    ASSERT_TRUE(animation.Play());
    world->Step(3, Delta);
    EXPECT_TRUE(animation.IsPlaying());
    // 0.3 s is halfway between the keys at 0.2 and 0.4, so the value is (4 + 2) / 2 = 3.
    EXPECT_NEAR(t.LocalScale().y, 3, 1e-4f);
    world->Step(1, Delta);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_FLOAT_EQ(t.LocalScale().y, 2);
    EXPECT_EQ(calls, (std::vector<Call>{{"Tock", 4}}));
    // Over: what moves the object now stays put.
    t.SetLocalScale({1, 7, 1});
    world->Step(5, Delta);
    EXPECT_FLOAT_EQ(t.LocalScale().y, 7);
    EXPECT_EQ(calls.size(), 1u);

    // A frame far past the end lands on the end just the same.
    ASSERT_TRUE(animation.Play());
    world->Step(1, 0.3f);
    // The two long frames reach 0.3 and then 0.6 s. Time past 0.4 is held at the end, so the last
    // key's 2 is applied and the event at 0.4 fires, which makes the second call.
    world->Step(1, 0.3f);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_FLOAT_EQ(t.LocalScale().y, 2);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AnimationTest, EventsFireInTheFrameTheirTimeIsPassedOncePerLoop) {
    Animation& animation = Animated(Clip("tick"));
    Receive(animation);
    ASSERT_TRUE(animation.Play());
    // 25 frames are 2.5 passes of the one-second clip: Tock falls on 0.5, 1.5 and 2.5 s, Tick on
    // 0, 1 and 2 s. Frames 10 and 20 hold a single Tick each, so the end of one pass and the start
    // of the next do not both fire it.
    world->Step(25, Delta);
    // Sorted by time although the file lists Tock first; the event at 0 fires with Play and every wrap.
    EXPECT_EQ(calls, (std::vector<Call>{{"Tick", 0}, {"Tock", 5}, {"Tick", 10}, {"Tock", 15}, {"Tick", 20}, {"Tock", 25}}));
}

TEST_F(AnimationTest, ALongFrameFiresEveryLoopItSpansUpToACap) {
    Animation& animation = Animated(Clip("fast", R"({"length": 0.1, "loop": true,
        "events": [{"time": 0.05, "function": "Tock"}]})"));
    Receive(animation);
    ASSERT_TRUE(animation.Play());
    // 0.3 s covers three passes of 0.1 s, with Tock at 0.05, 0.15 and 0.25 s. All three calls
    // carry frame 1, since they come from one sample. The next 0.1 s holds just the one at 0.35 s.
    world->Step(1, 0.3f);
    EXPECT_EQ(calls, (std::vector<Call>{{"Tock", 1}, {"Tock", 1}, {"Tock", 1}}));
    calls.clear();
    world->Step(1, 0.1f);
    EXPECT_EQ(calls, (std::vector<Call>{{"Tock", 2}}));
    calls.clear();
    // 30 s of clip in one frame: 300 passes, the first few of them fire.
    world->Engine().SetTimeScale(100);
    world->Step(1, 0.3f);
    // The clip has one event per pass, so the number of calls equals the number of passes that
    // fired.
    EXPECT_EQ(static_cast<int>(calls.size()), Animation::MaxPassesPerSample);
    EXPECT_TRUE(animation.IsPlaying());
    // The clip's time went on all the same: the next frame fires the next pass only.
    calls.clear();
    world->Engine().SetTimeScale(1);
    world->Step(1, 0.1f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AnimationTest, ARenamedEventCallsItsNewOperationAndLeavesTheAssetAlone) {
    // The component works on its own copy of the clip, reached through Clip(), so a change made
    // there stays with that one object. `other` is set up from the same asset to show that it
    // still calls Original.
    const AnimationClip* asset = Clip("cloud", R"({"length": 1, "loop": true,
        "events": [{"time": 0.3, "function": "Original"}, {"time": 0.6, "function": "Tick"}]})");
    Animation& perfume = Animated(asset, "Perfume");
    Animation& other = Animated(asset, "Other");
    Receive(perfume);
    Receive(other);
    ASSERT_NE(perfume.Clip(), nullptr);
    perfume.Clip()->events.front().functionName = "AnimationEventCallback";
    EXPECT_EQ(asset->events.front().functionName, "Original");
    ASSERT_TRUE(perfume.Play());
    ASSERT_TRUE(other.Play());
    // Four frames reach 0.4 s: past the event at 0.3, which comes in frame 3, and short of the one
    // at 0.6, so Tick stays out of the list.
    world->Step(4, Delta);
    EXPECT_EQ(calls, (std::vector<Call>{{"AnimationEventCallback", 3}, {"Original", 3}}));
}

TEST_F(AnimationTest, AnEventReachesEveryEnabledComponentOfTheAnimatedObjectOnly) {
    Animation& animation = Animated(Clip("tick"));
    // The disabled receiver and the child's receiver write to lists of their own, so a stray call
    // would show where it went instead of blending into the expected pairs.
    std::vector<Call> disabledCalls;
    std::vector<Call> childCalls;
    Receive(animation);
    Receiver& disabled = Receive(animation);
    disabled.calls = &disabledCalls;
    disabled.SetEnabled(false);
    Receive(animation);
    GameObject& child = world->Scene().CreateObject("Child", &animation.GetTransform());
    child.AddComponent<Receiver>().calls = &childCalls;
    ASSERT_TRUE(animation.Play());
    world->Step(5, Delta);
    // Two enabled receivers give two entries per event. The event at 0 reaches both during Play,
    // before any frame has run.
    EXPECT_EQ(calls, (std::vector<Call>{{"Tick", 0}, {"Tick", 0}, {"Tock", 5}, {"Tock", 5}}));
    EXPECT_TRUE(disabledCalls.empty());
    EXPECT_TRUE(childCalls.empty());
    // A disabled receiver in between is passed over silently; it does not count as an event nobody
    // handles.
    EXPECT_TRUE(world->Log().Warnings().empty());
}

TEST_F(AnimationTest, AnEventNobodyDeclaresWarnsOncePerClipAndFunction) {
    Animation& animation = Animated(Clip("lost", R"({"length": 0.2, "loop": true, "events": [
        {"time": 0.05, "function": "Missing"}, {"time": 0.1, "function": "Counted"}, {"time": 0.15, "function": "Tick"}]})"),
                                    "Cloud");
    Receive(animation);
    ASSERT_TRUE(animation.Play());
    // Ten frames are 1 s, five passes of 0.2 s. Missing and Counted each come up five times yet
    // leave one warning apiece, while Tick gets through five times: an event that fails does not
    // hold up the ones after it.
    world->Step(10, Delta);
    EXPECT_EQ(Warned(*world, "'Missing' of clip 'lost' on 'Cloud'"), 1);
    // An operation that takes arguments cannot be called by an event either.
    EXPECT_EQ(Warned(*world, "'Counted' of clip 'lost' on 'Cloud'"), 1);
    EXPECT_EQ(world->Log().Warnings().size(), 2u);
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.front().function, "Tick");
}

TEST_F(AnimationTest, StopHoldsTheLastSampleAndEndsTheEvents) {
    Animation& animation = Animated(Clip("tick"));
    Receive(animation);
    Transform& t = animation.GetTransform();
    ASSERT_TRUE(animation.Play());
    world->Step(3, Delta);
    // Stopped at 0.3 s, before Tock at 0.5, so the Tick from Play stays the only call. The scale
    // remains at 1.3 and does not return to the value it had before playing.
    animation.Stop();
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_NEAR(t.LocalScale().x, 1.3f, 1e-4f);
    world->Step(20, Delta);
    EXPECT_NEAR(t.LocalScale().x, 1.3f, 1e-4f);
    EXPECT_EQ(calls, (std::vector<Call>{{"Tick", 0}}));
}

// A handler that ends the play drops the rest of its frame: no more events, no call into a dead object.
TEST_F(AnimationTest, AHandlerMayEndThePlayInTheMiddleOfAFrame) {
    // `act` runs inside the handler, while the animation is still working through its events.
    // `callsInFrame` counts what is recorded by the end of that long frame, and nothing may be
    // added later.
    struct Row {
        const char* name;
        std::function<void(Receiver&)> act;
        bool objectLives;
        size_t callsInFrame;
    };
    const std::vector<Row> rows{
        {"Stop", [](Receiver& r) { r.GetGameObject().GetComponent<Animation>()->Stop(); }, true, 1},
        {"Disable", [](Receiver& r) { r.GetGameObject().GetComponent<Animation>()->SetEnabled(false); }, true, 1},
        {"Deactivate", [](Receiver& r) { r.GetGameObject().SetActive(false); }, true, 1},
        {"DestroyImmediate", [](Receiver& r) { r.GetScene().DestroyImmediate(r.GetGameObject()); }, false, 1},
        // A destroy at the end of the frame lets the frame finish: three passes of two events.
        {"Destroy", [](Receiver& r) { r.GetScene().Destroy(r.GetGameObject()); }, false, 6},
    };
    // No event sits at 0, so Play fires nothing and the handler first runs inside the step. Tock
    // at 0.05 comes before Tick at 0.06, so a row with one call has lost the Tick of its own pass
    // as well as the two passes after it.
    const AnimationClip* clip = Clip("fast", R"({"length": 0.1, "loop": true,
        "events": [{"time": 0.05, "function": "Tock"}, {"time": 0.06, "function": "Tick"}]})");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        // All rows share one world, so the object carries the row's name to be found by it later.
        // Objects left over from earlier rows are no longer playing and add nothing to the list.
        Animation& animation = Animated(clip, row.name);
        Receive(animation).then = row.act;
        ASSERT_TRUE(animation.Play());
        world->Step(1, 0.3f);
        ASSERT_EQ(calls.size(), row.callsInFrame);
        EXPECT_EQ(calls.front(), (Call{"Tock", Frame()}));
        world->Step(3, Delta);
        EXPECT_EQ(calls.size(), row.callsInFrame);
        // Find is expected to return the deactivated object too, so a null here means that the
        // object was destroyed.
        GameObject* object = world->Scene().Find(row.name);
        EXPECT_EQ(object != nullptr, row.objectLives);
        // A destroyed object leaves `animation` dangling, so the component is fetched again
        // through the object that was found.
        if (object != nullptr) {
            EXPECT_FALSE(object->GetComponent<Animation>()->IsPlaying());
        }
    }
}

TEST_F(AnimationTest, ReplayingFromAHandlerStartsOverFromTheStart) {
    Animation& animation = Animated(Clip("tick"));
    Receiver& receiver = Receive(animation);
    receiver.then = [](Receiver& r) {
        // Play fires Tick from within Tock's handler, and that call runs this same lambda again.
        // The test for Tock is what ends the nesting: for Tick nothing is replayed.
        if (r.calls->back().function == "Tock") {
            r.GetGameObject().GetComponent<Animation>()->Play();
        }
    };
    ASSERT_TRUE(animation.Play());
    world->Step(10, Delta);
    // At frame 5 Tock replays the clip, so Tick follows in the same frame and time is back at 0.
    // Another 0.5 s later, at frame 10, the same pair comes again; with the clip just restarted,
    // the scale is 1.
    EXPECT_EQ(calls, (std::vector<Call>{{"Tick", 0}, {"Tock", 5}, {"Tick", 5}, {"Tock", 10}, {"Tick", 10}}));
    EXPECT_NEAR(animation.GetTransform().LocalScale().x, 1, 1e-4f);
}

TEST_F(AnimationTest, PlayShowsTheFirstValuesAndFiresTheEventsAtZeroAtOnce) {
    Animation& animation = Animated(Clip("tick"));
    Receive(animation);
    // 9 is a value the clip never gives, so reading 1 right after Play shows that the first sample
    // was applied without waiting for a step. Tick carries frame 2, the current frame at the time
    // of the call.
    animation.GetTransform().SetLocalScale({9, 9, 9});
    world->Step(2, Delta);
    ASSERT_TRUE(animation.Play());
    EXPECT_FLOAT_EQ(animation.GetTransform().LocalScale().x, 1);
    EXPECT_EQ(calls, (std::vector<Call>{{"Tick", 2}}));
    world->Step(1, Delta);
    EXPECT_NEAR(animation.GetTransform().LocalScale().x, 1.1f, 1e-4f);
    EXPECT_EQ(calls.size(), 1u);

    // Played in an Update: the frame's own sample, later in that frame, is still at 0 and fires nothing new.
    calls.clear();
    animation.GetTransform().SetLocalScale({9, 9, 9});
    bool played = false;
    Subscription hook = world->Engine().Hook(FrameStage::Update).Subscribe([&] {
        // `played` limits this to one Play. Without it the second step would restart the clip, and
        // the scale would stay at 1 instead of reaching 1.1.
        if (!played) {
            played = animation.Play();
            EXPECT_FLOAT_EQ(animation.GetTransform().LocalScale().x, 1);
        }
    });
    world->Step(1, Delta);
    ASSERT_TRUE(played);
    EXPECT_FLOAT_EQ(animation.GetTransform().LocalScale().x, 1);
    EXPECT_EQ(calls, (std::vector<Call>{{"Tick", Frame()}}));
    world->Step(1, Delta);
    EXPECT_NEAR(animation.GetTransform().LocalScale().x, 1.1f, 1e-4f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AnimationTest, PlayingAutomaticallyWaitsForTheStartsOfTheObjectsComponents) {
    struct Row {
        const char* name;
        bool turnedOff; // by AutomaticOff's Start
        bool turnerFirst;
        bool plays;
    };
    const AnimationClip* clip = Clip("ramp");
    // The two rows that turn it off differ in which component is added first. Both must end the
    // same way: whether the clip starts may not depend on which Start runs first.
    for (const Row& row : std::vector<Row>{{"Plays", false, false, true},
                                           {"OffAfterTheAnimation", true, false, false},
                                           {"OffBeforeTheAnimation", true, true, false}}) {
        SCOPED_TRACE(row.name);
        GameObject& o = world->Scene().CreateObject(row.name);
        Text& text = o.AddComponent<Text>();
        // 0.5 is set by hand so that an unwanted sample would show: the clip's first value is 0,
        // and an animation that never plays must leave 0.5 in place.
        text.SetAlpha(0.5f);
        if (row.turnedOff && row.turnerFirst) {
            o.AddComponent<AutomaticOff>();
        }
        auto& animation = o.AddComponent<Animation>();
        animation.SetClip(clip);
        if (row.turnedOff && !row.turnerFirst) {
            o.AddComponent<AutomaticOff>();
        }
        EXPECT_FALSE(animation.IsPlaying());
        world->Step(1, Delta);
        // The first frame starts the clip and shows time 0, so alpha is 0 and not 0.1. Three more
        // frames then give 0.3.
        EXPECT_EQ(animation.IsPlaying(), row.plays);
        EXPECT_FLOAT_EQ(text.Alpha(), row.plays ? 0.0f : 0.5f);
        world->Step(3, Delta);
        EXPECT_EQ(animation.IsPlaying(), row.plays);
        EXPECT_NEAR(text.Alpha(), row.plays ? 0.3f : 0.5f, 1e-4f);
    }
}

TEST_F(AnimationTest, AnAnimationMadeDuringAFrameWaitsForItsStartToPlayAutomatically) {
    // Made in an Update: its Start, and the Start that turns it off, come in the next frame.
    class Maker final : public Component {
    public:
        const AnimationClip* clip = nullptr;
        Animation* made = nullptr;

    protected:
        void Update() override {
            // Creates the object in the first frame only, since `made` is set from then on.
            if (made == nullptr) {
                GameObject& o = GetScene().CreateObject("Made");
                made = &o.AddComponent<Animation>();
                made->SetClip(clip);
                o.AddComponent<Text>();
                o.AddComponent<AutomaticOff>();
            }
        }
    };
    auto& maker = world->Scene().CreateObject("Maker").AddComponent<Maker>();
    maker.clip = Clip("ramp");
    // The first step makes the object, the second runs its Starts, and the third gives the clip a
    // chance to begin if turning it off had come too late.
    world->Step(3, Delta);
    ASSERT_NE(maker.made, nullptr);
    EXPECT_FALSE(maker.made->IsPlaying());
    EXPECT_FALSE(maker.made->PlayAutomatically());
}

TEST_F(AnimationTest, BeingDisabledStopsAndBeingEnabledAgainPlaysAutomaticallyAgain) {
    GameObject& o = world->Scene().CreateObject("Blinker");
    Text& text = o.AddComponent<Text>();
    auto& animation = o.AddComponent<Animation>();
    animation.SetClip(Clip("ramp"));
    world->Step(5, Delta);
    ASSERT_TRUE(animation.IsPlaying());
    // Of the five frames the first shows time 0, so four of them add up to 0.4.
    EXPECT_NEAR(text.Alpha(), 0.4f, 1e-4f);
    // Both ways of switching off run against the same object. The second round starts from the
    // state the first one left: playing again, with alpha at 0.2.
    for (const auto& [name, off, on] :
         std::vector<std::tuple<const char*, std::function<void()>, std::function<void()>>>{
             {"component", [&] { animation.SetEnabled(false); }, [&] { animation.SetEnabled(true); }},
             {"object", [&] { o.SetActive(false); }, [&] { o.SetActive(true); }}}) {
        SCOPED_TRACE(name);
        off();
        EXPECT_FALSE(animation.IsPlaying());
        // The value at the moment of switching off must stay, neither moving on nor going back to
        // what it was before the clip played.
        const float held = text.Alpha();
        world->Step(2, Delta);
        EXPECT_FLOAT_EQ(text.Alpha(), held);
        on();
        world->Step(1, Delta);
        EXPECT_TRUE(animation.IsPlaying());
        // Enabled again, the clip starts from time 0 rather than from where it was stopped, and
        // again a frame passes before time moves.
        EXPECT_FLOAT_EQ(text.Alpha(), 0);
        world->Step(2, Delta);
        EXPECT_NEAR(text.Alpha(), 0.2f, 1e-4f);
    }
    // An explicit Stop before the sample takes over from playing automatically.
    animation.SetEnabled(false);
    animation.SetEnabled(true);
    animation.Stop();
    world->Step(2, Delta);
    EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(AnimationTest, AlphaReachesEveryTextImageAndSpriteRendererOfItsTarget) {
    Animation& animation = Animated(Clip("ramp"));
    GameObject& o = animation.GetGameObject();
    Text& text = o.AddComponent<Text>();
    text.SetColor({0.1f, 0.2f, 0.3f, 1});
    Image& image = o.AddComponent<Image>();
    image.SetColor({0.4f, 0.5f, 0.6f, 1});
    SpriteRenderer& sprite = o.AddComponent<SpriteRenderer>();
    // A second renderer of the same type shows that the value goes to all matching components and
    // not just to the first one found.
    SpriteRenderer& second = o.AddComponent<SpriteRenderer>();
    ASSERT_TRUE(animation.Play());
    world->Step(4, Delta);
    EXPECT_NEAR(text.Alpha(), 0.4f, 1e-4f);
    EXPECT_NEAR(image.Color().a, 0.4f, 1e-4f);
    EXPECT_NEAR(sprite.GetColor().a, 0.4f, 1e-4f);
    EXPECT_NEAR(second.GetColor().a, 0.4f, 1e-4f);
    // The tint stays as it was.
    EXPECT_FLOAT_EQ(text.GetColor().g, 0.2f);
    EXPECT_FLOAT_EQ(image.Color().b, 0.6f);
    EXPECT_TRUE(world->Log().Warnings().empty());
}

TEST_F(AnimationTest, ACurveFollowsItsChildPathAndAMissingChildWarnsOnce) {
    // Paths are relative to the animated object: "Body/Arm" is a grandchild, and a curve without a
    // path drives the object itself. Body's scale of 1 further down shows that the last curve does
    // not spill over to a child.
    Animation& animation = Animated(Clip("parts", R"({"length": 1, "loop": true, "curves": [
        {"path": "Body/Arm", "property": "position.x", "keys": [[0, 0], [1, 10]]},
        {"path": "Body/Tail", "property": "scale.z", "keys": [[0, 2]]},
        {"path": "Body", "property": "alpha", "keys": [[0, 0.5]]},
        {"property": "scale.x", "keys": [[0, 3]]}]})"),
                                     "Monster");
    Scene& scene = world->Scene();
    GameObject& body = scene.CreateObject("Body", &animation.GetTransform());
    Text& bodyText = body.AddComponent<Text>();
    GameObject& arm = scene.CreateObject("Arm", &body.GetTransform());
    ASSERT_TRUE(animation.Play());
    world->Step(25, Delta);
    // 25 frames are 2.5 s, so 0.5 s into the third pass, and x is halfway to 10. The tolerance is
    // wider here because the curve rises by 10 per second, which multiplies the small error in
    // time by ten.
    EXPECT_NEAR(arm.GetTransform().LocalPosition().x, 5, 1e-3f);
    EXPECT_FLOAT_EQ(bodyText.Alpha(), 0.5f);
    EXPECT_FLOAT_EQ(animation.GetTransform().LocalScale().x, 3);
    EXPECT_FLOAT_EQ(body.GetTransform().LocalScale().x, 1);
    // The child is missing in all of these samples, yet there is one warning, and the other three
    // curves still apply.
    EXPECT_EQ(Warned(*world, "no child 'Body/Tail'"), 1);
    EXPECT_EQ(world->Log().Warnings().size(), 1u);
    // Paths are looked up at every sample: a child that comes later is animated from then on.
    GameObject& tail = scene.CreateObject("Tail", &body.GetTransform());
    world->Step(1, Delta);
    EXPECT_FLOAT_EQ(tail.GetTransform().LocalScale().z, 2);
}

TEST_F(AnimationTest, ClipsArePlayedByTheStemOfTheirFile) {
    Animation& animation = Animated(Clip("ramp"));
    animation.AddClip(Clip("tick"));
    Receive(animation);
    ASSERT_TRUE(animation.Play("tick"));
    EXPECT_EQ(animation.Playing()->name, "tick");
    EXPECT_EQ(animation.Playing()->path, "animations/tick.json");
    // The one call is Tick, fired by Play itself; no frame is run in this test.
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_TRUE(animation.Play("ramp"));
    // Playing the default clip by name uses the very instance that Clip() returns, so changes made
    // through Clip() take effect that way too.
    EXPECT_EQ(animation.Playing(), animation.Clip());
    // The full path is not accepted as a name, even though that clip has been added.
    EXPECT_FALSE(animation.Play("animations/tick.json"));
    EXPECT_FALSE(animation.Play("nothing"));
    EXPECT_EQ(Warned(*world, "has no clip named 'nothing'"), 1);
    // Nothing plays without a default clip; with one, not on a disabled component.
    Animation& empty = Animated(nullptr, "Empty");
    EXPECT_FALSE(empty.Play());
    EXPECT_EQ(Warned(*world, "'Empty' has no default clip"), 1);
    animation.SetEnabled(false);
    EXPECT_FALSE(animation.Play());
    EXPECT_EQ(Warned(*world, "Cannot play a disabled animation on 'Animated'"), 1);
}

TEST_F(AnimationTest, ASceneFileGivesTheClipsAndTheirPlaying) {
    world->LoadScene(0);
    world->Step(3, Delta);
    Scene& scene = world->Scene();
    GameObject* caption = scene.Find("Caption");
    GameObject* quiet = scene.Find("Quiet");
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(quiet, nullptr);
    auto* animation = caption->GetComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->PlayAutomatically());
    EXPECT_TRUE(animation->IsPlaying());
    // The three frames show times 0, 0.1 and 0.2. The ramp is one second long, so it is still
    // running when "tick" is started in its place.
    EXPECT_NEAR(caption->GetComponent<Text>()->Alpha(), 0.2f, 1e-4f);
    EXPECT_TRUE(animation->Play("tick"));
    EXPECT_FALSE(quiet->GetComponent<Animation>()->IsPlaying());
    // A text that was never sampled keeps its full alpha; a single sample of the ramp at time 0
    // would have made it 0.
    EXPECT_FLOAT_EQ(quiet->GetComponent<Text>()->Alpha(), 1);
}

TEST(AnimationClips, TheShippedOnesBlinkACaptionAndFlashAnImage) {
    // Built with default options instead of the fixture's temporary folder, so the clips come from
    // the world's own assets.
    Testing::TestWorld shipped;
    AssetDatabase& assets = shipped.Runtime().Assets();
    const AnimationClip* blink = assets.Get<AnimationClip>("animations/blink.json");
    const AnimationClip* flash = assets.Get<AnimationClip>("animations/flash.json");
    ASSERT_NE(blink, nullptr);
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(blink->loop);
    EXPECT_FLOAT_EQ(blink->length, 1);
    EXPECT_FALSE(flash->loop);
    EXPECT_FLOAT_EQ(flash->length, 0.4f);
    struct Row {
        const AnimationClip* clip;
        float time;
        float alpha;
    };
    // Blink has the same alpha at 0 and at 1, so there is no visible jump when it loops. Evaluate
    // works on the curve alone and does not wrap, so time 1 reads the curve's end and not its
    // start.
    for (const Row& row : std::vector<Row>{{blink, 0, 1},
                                           {blink, 0.5f, 0.35f},
                                           {blink, 1, 1},
                                           {flash, 0, 0},
                                           {flash, 0.2f, 1},
                                           {flash, 0.4f, 0}}) {
        ASSERT_EQ(row.clip->curves.size(), 1u);
        EXPECT_EQ(row.clip->curves[0].property, AnimatedProperty::Alpha);
        EXPECT_EQ(row.clip->curves[0].path, "");
        EXPECT_NEAR(row.clip->curves[0].Evaluate(row.time), row.alpha, 1e-6f) << row.clip->name << " at " << row.time;
    }
}

TEST_F(AnimationTest, ABrokenClipIsRejectedWithTheFileAndThePlace) {
    // `name` doubles as the clip's file name, so it must differ between rows. All `pieces` have to
    // appear in the message, in whatever order.
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> pieces;
    };
    // A key 100,000 lists deep: the file's object, "curves", the curve and "keys" come first, so the
    // key's 61st bracket opens level 65.
    const std::string deepHead = R"({"length": 1, "curves": [{"property": "alpha", "keys": [)";
    // The closing brackets match the opening ones, and the tail closes the keys, the curve, the
    // curve list and the file's object. Depth is therefore reached before anything else can be
    // wrong with the text.
    const std::string deepKey = deepHead + std::string(100000, '[') + std::string(100000, ']') + "]}]}";
    // The UTF-8 bytes of a single ellipsis character, spelled as escapes so that the expected text
    // does not depend on how this source is encoded. It marks the point where a long quote is cut
    // off.
    const std::string ellipsis = "\xE2\x80\xA6";
    // Curves, keys, events, lines and columns count from 1 in the messages. In "hugenumber" the
    // second line begins with a space, the quoted name takes columns 2 to 9, then come the colon
    // and a space, so the number starts at column 12. In "unsorted" key 3 is the one named,
    // because 0.5 goes back behind the 0.6 before it; equal times are allowed.
    const std::vector<Row> rows{
        {"badjson", "{\"length\": 1,\n \"loop\": tru}", {"line 2, column", "not valid JSON"}},
        {"toplist", "[1]", {"expected an object at the top"}},
        {"nolength", R"({"loop": true})", {"\"length\": missing"}},
        {"negative", R"({"length": -0.5})", {"\"length\"", "positive", "-0.5"}},
        {"zero", R"({"length": 0})", {"\"length\"", "positive"}},
        {"topkey", R"({"length": 1, "lenght": 2})", {"unknown key \"lenght\""}},
        {"loopkind", R"({"length": 1, "loop": 1})", {"\"loop\"", "true or false"}},
        {"property",
         R"({"length": 1, "curves": [{"property": "alpha", "keys": [[0, 1]]}, {"property": "rotation", "keys": [[0, 1]]}]})",
         {"curve 2", "\"property\"", "\"rotation\"", "scale.x"}},
        {"noproperty", R"({"length": 1, "curves": [{"keys": [[0, 1]]}]})", {"curve 1", "\"property\": missing"}},
        {"nokeys", R"({"length": 1, "curves": [{"property": "alpha", "keys": []}]})", {"curve 1", "\"keys\"", "non-empty"}},
        {"keyshape", R"({"length": 1, "curves": [{"property": "alpha", "keys": [[0, 1], [1]]}]})",
         {"curve 1: key 2", "[time, value]"}},
        {"unsorted", R"({"length": 1, "curves": [{"property": "alpha", "keys": [[0, 1], [0.6, 0], [0.5, 1]]}]})",
         {"curve 1: key 3", "time order", "0.5", "0.6"}},
        {"curvekey", R"({"length": 1, "curves": [{"property": "alpha", "keys": [[0, 1]], "ease": true}]})",
         {"curve 1", "unknown key \"ease\""}},
        {"late", R"({"length": 1, "events": [{"time": 0.5, "function": "A"}, {"time": 1.5, "function": "B"}]})",
         {"event 2", "\"time\"", "1.5"}},
        {"early", R"({"length": 1, "events": [{"time": -0.1, "function": "A"}]})", {"event 1", "\"time\"", "-0.1"}},
        {"nofunction", R"({"length": 1, "events": [{"time": 0.5, "function": ""}]})",
         {"event 1", "\"function\"", "an empty string"}},
        {"functionkind", R"({"length": 1, "events": [{"time": 0.5, "function": 3}]})", {"event 1", "\"function\"", "the number 3"}},
        // Numbers beyond a double cannot be read; lengths, times and values are kept as floats and
        // checked as such: 1e-46 is a float 0, 1e39 a float infinity.
        {"hugenumber", "{\"loop\": true,\n \"length\": 1e400}", {"line 2, column 12: the number 1e400 is out of range"}},
        {"tinyloop", R"({"length": 1e-30, "loop": true})", {"\"length\"", "at least 0.001", "1e-30"}},
        {"floatzero", R"({"length": 1e-46})", {"\"length\"", "at least 0.001", "1e-46"}},
        {"floatinfinity", R"({"length": 1e39})", {"\"length\"", "finite as a float", "1e+39"}},
        {"keyinfinity", R"({"length": 1, "curves": [{"property": "alpha", "keys": [[0, 1], [1, 1e39]]}]})",
         {"curve 1: key 2", "a float holds", "1e+39"}},
        {"eventinfinity", R"({"length": 1, "events": [{"time": -1e39, "function": "A"}]})", {"event 1", "\"time\""}},
        {"deepkey", deepKey,
         {"line 1, column " + std::to_string(deepHead.size() + 61) + ": nested deeper than 64 levels"}},
        {"longkey", R"({"length": 1, ")" + std::string(10000, 'k') + R"(": 2})",
         {"unknown key \"" + std::string(60, 'k') + ellipsis + "\""}},
        {"longproperty", R"({"length": 1, "curves": [{"property": ")" + std::string(10000, 'p') + R"(", "keys": [[0, 1]]}]})",
         {"curve 1", "\"" + std::string(60, 'p') + ellipsis + "\""}},
        {"longkeylist", R"({"length": 1, "curves": [{"property": "alpha", "keys": [[0, ")" + std::string(10000, 'v') + R"("]]}]})",
         {"curve 1: key 1", "[time, value]", "[0,\"vvv", ellipsis}},
    };
    AssetDatabase& assets = world->Runtime().Assets();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write(row.name, row.text);
        const std::string path = std::string("animations/") + row.name + ".json";
        // Check hands the problem back as text, while Get throws for the same file. Both are
        // tried, so the two ways of asking must agree that the clip is bad.
        const std::string problem = assets.Check<AnimationClip>(path);
        EXPECT_NE(problem.find("asset '" + path + "': "), std::string::npos) << problem;
        for (const std::string& piece : row.pieces) {
            EXPECT_NE(problem.find(piece), std::string::npos) << piece << " in " << problem.substr(0, 400);
        }
        // However long the file's keys and values, the message quotes them short.
        EXPECT_LT(problem.size(), 300u) << problem.substr(0, 400);
        EXPECT_THROW(assets.Get<AnimationClip>(path), AssetError);
    }
    EXPECT_NE(assets.Check<AnimationClip>("sounds/beep.wav").find("does not exist"), std::string::npos);
}

TEST_F(AnimationTest, ASceneNamingABrokenClipIsRejectedAtTheField) {
    Write("broken", R"({"length": 1, "curves": [{"property": "colour", "keys": [[0, 1]]}]})");
    try {
        // The scene's text is passed in directly, so scenes/Broken.json is just a name for the
        // message and is not written to the folder. The clip does have to exist there, since it is
        // its contents that are at fault.
        ParseSceneDocument(world->Runtime().Assets(), "scenes/Broken.json", R"({"objects": [{"name": "Caption",
            "components": [{"type": "Animation", "_clip": null, "_clips": ["animations/broken.json"]}]}]})",
                           SceneFileKind::Scene);
        // Reached only if parsing returns normally. An exception unrelated to SceneLoadError would
        // pass the catch below and fail the test as well.
        FAIL() << "the scene was accepted";
    } catch (const SceneLoadError& e) {
        const std::string what = e.what();
        // Together the pieces lead from the scene file to the object, the field, the clip file and
        // the place within it, so the message must keep the clip's own error and add where the
        // clip was named.
        for (const char* piece : {"scenes/Broken.json", "Caption", "_clips", "animations/broken.json", "curve 1"}) {
            EXPECT_NE(what.find(piece), std::string::npos) << piece << " in " << what;
        }
    }
}

} // namespace
