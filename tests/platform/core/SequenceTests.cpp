/*
 * Checks coroutine sequences that components start and the scene steps frame by frame. Calling a
 * sequence function only creates the sequence; StartSequence runs it up to its first wait, and
 * each wait then decides in which frame it goes on. The tests cover the timing of waits, nesting,
 * exceptions, and the ways a sequence ends early: by a stop call, or when its object is destroyed
 * or deactivated. Sequences report through pointers to variables of the test, which have to
 * outlive the world's last step.
 */
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Sequence.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using Journal = std::vector<std::string>;

// Adds nothing of its own; the tests only need a component on which to start sequences.
class Host : public Component {};

// Records when the frame of the sequence that owns it is destroyed.
struct Cleanup {
    Journal* journal;
    const char* line;
    // Runs both when the body reaches its end and when a suspended sequence is thrown away, so the
    // journal shows the moment of either. A copy of this object would write the line twice.
    ~Cleanup() { journal->push_back(line); }
};

Sequence Steps(Journal* journal) {
    journal->push_back("first");
    co_await NextFrame();
    journal->push_back("second");
}

// Never ends by itself. It counts once inside StartSequence and once per stepped frame, so two
// steps after the start the count is 3. The tests below derive their expected numbers from this.
Sequence CountFrames(int* count) {
    for (;;) {
        ++*count;
        co_await NextFrame();
    }
}

TEST(Sequence, FirstStepRunsInsideStartSequence) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    Journal journal;
    const SequenceHandle handle = host.StartSequence(Steps(&journal));
    EXPECT_EQ(journal, Journal{"first"});
    EXPECT_TRUE(w.Scene().Sequences().IsRunning(handle));
    w.Step(1);
    EXPECT_EQ(journal, (Journal{"first", "second"}));
    // The step that runs the last line also removes the sequence; no further frame is needed for
    // it to leave the count.
    EXPECT_FALSE(w.Scene().Sequences().IsRunning(handle));
    EXPECT_EQ(w.Scene().Sequences().Count(), 0u);
}

TEST(Sequence, ASequenceWithoutWaitsEndsInsideStartSequence) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    Journal journal;
    // The journal comes in as a parameter, because parameters are copied into the coroutine's
    // frame. Captures would stay in the lambda object and dangle if the sequence outlived it.
    auto once = [](Journal* j) -> Sequence {
        j->push_back("only");
        // Without this the body would hold no coroutine keyword, and the lambda would be an
        // ordinary function that returns nothing.
        co_return;
    };
    const SequenceHandle handle = host.StartSequence(once(&journal));
    EXPECT_EQ(journal, Journal{"only"});
    EXPECT_FALSE(w.Scene().Sequences().IsRunning(handle));
    EXPECT_EQ(w.Scene().Sequences().Count(), 0u);
}

enum class Wait { Seconds, Realtime, NextFrame, EndOfFrame };

// Sets the flag in the very step in which the wait ends, so a test can count frames by watching
// it. The seconds matter only to the two timed waits.
Sequence WaitOnce(Wait kind, float seconds, bool* done) {
    switch (kind) {
    case Wait::Seconds:
        co_await WaitForSeconds(seconds);
        break;
    case Wait::Realtime:
        co_await WaitForSecondsRealtime(seconds);
        break;
    case Wait::NextFrame:
        co_await NextFrame();
        break;
    case Wait::EndOfFrame:
        co_await EndOfFrame();
        break;
    }
    *done = true;
}

struct WaitCase {
    // Also becomes the suffix of the test's name, so it must be unique in its list and hold only
    // letters, digits and underscores.
    const char* name;
    Wait kind;
    float seconds;
    float delta;
    int frames; // frames stepped until the wait is over
};
// Names the row in test output instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }


class Waits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(Waits, EndInTheFrameTheirTimeIsReached) {
    const WaitCase c = GetParam();
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    w.Step(2, c.delta); // not from the very start of the clock
    bool done = false;
    (void)host.StartSequence(WaitOnce(c.kind, c.seconds, &done));
    int frames = 0;
    // The cap keeps a wait that never ends from hanging the run; the frame count then shows 1000
    // and the comparison fails.
    while (!done && frames < 1000) {
        w.Step(1, c.delta);
        ++frames;
    }
    EXPECT_EQ(frames, c.frames);
}

// The expected frames are the seconds divided by the frame time, rounded up: 0.04 s at 60 frames
// per second is 2.4 frames, so 3. Where the division comes out even, as with 0.3 s in steps of
// 0.1, rounding errors in the added times must not cost an extra frame. A wait of zero seconds
// still takes one frame.
INSTANTIATE_TEST_SUITE_P(Sequence, Waits,
                         ::testing::Values(WaitCase{"ZeroSecondsIsNextFrame", Wait::Seconds, 0, 1.0f / 60, 1},
                                           WaitCase{"Seconds005At60", Wait::Seconds, 0.05f, 1.0f / 60, 3},
                                           WaitCase{"Seconds1At60", Wait::Seconds, 1, 1.0f / 60, 60},
                                           WaitCase{"Seconds01At50", Wait::Seconds, 0.1f, 0.02f, 5},
                                           WaitCase{"Seconds03At10", Wait::Seconds, 0.3f, 0.1f, 3},
                                           WaitCase{"Seconds05At10", Wait::Seconds, 0.5f, 0.1f, 5},
                                           WaitCase{"SecondsBetweenFrames", Wait::Seconds, 0.04f, 1.0f / 60,
                                                    3},
                                           WaitCase{"Realtime005At60", Wait::Realtime, 0.05f, 1.0f / 60, 3},
                                           WaitCase{"NextFrame", Wait::NextFrame, 0, 1.0f / 60, 1},
                                           WaitCase{"EndOfFrame", Wait::EndOfFrame, 0, 1.0f / 60, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Sequence, WaitsInARowAddUp) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    std::vector<int64_t> frames;
    auto twice = [](const Clock* clock, std::vector<int64_t>* out) -> Sequence {
        // Ends in frame 3. The second wait counts from there, not from the start of the sequence,
        // and so ends in frame 6.
        co_await WaitForSeconds(0.05f);
        out->push_back(clock->frameCount);
        co_await WaitForSeconds(0.05f);
        out->push_back(clock->frameCount);
    };
    (void)host.StartSequence(twice(&w.Engine().GetClock(), &frames));
    w.Step(10);
    EXPECT_EQ(frames, (std::vector<int64_t>{3, 6}));
}

// Starts a sequence from inside Update, where the rest of the frame is still to come. The tests
// above start theirs between frames.
class Starter : public Component {
public:
    Journal journal;
    // Used once: Update starts the sequence and sets this back to null, so later frames do not
    // start it again. Null means there is nothing to start.
    Sequence (*body)(Starter*) = nullptr;

protected:
    void Update() override {
        if (body != nullptr) {
            (void)StartSequence(body(this));
            body = nullptr;
        }
    }
};

// The wait begins during Update, so the end of that same frame is still ahead and both lines must
// carry the same frame number.
Sequence BeginThenEndOfFrame(Starter* s) {
    s->journal.push_back("begin " + std::to_string(s->Time().frameCount));
    co_await EndOfFrame();
    s->journal.push_back("end of frame " + std::to_string(s->Time().frameCount));
}

// Goes through a plain frame wait first, to show that a sequence resumed by the scene can still
// catch the end of the frame it was resumed in.
Sequence BeginThenNextFrameThenEndOfFrame(Starter* s) {
    s->journal.push_back("begin " + std::to_string(s->Time().frameCount));
    co_await NextFrame();
    s->journal.push_back("next frame " + std::to_string(s->Time().frameCount));
    co_await EndOfFrame();
    s->journal.push_back("end of frame " + std::to_string(s->Time().frameCount));
}

TEST(Sequence, WaitsAwaitedInUpdateResumeLaterInTheFrameOrInTheNext) {
    struct Case {
        Sequence (*body)(Starter*);
        Journal expected;
    };
    const Case cases[] = {
        {BeginThenEndOfFrame, {"begin 2", "end of frame 2"}},
        {BeginThenNextFrameThenEndOfFrame, {"begin 2", "next frame 3", "end of frame 3"}},
    };
    for (const auto& c : cases) {
        Testing::TestWorld w;
        auto& starter = w.Scene().CreateObject("Starter").AddComponent<Starter>();
        // Frame 1 passes with no body set, so the sequence begins in the Update of frame 2, the
        // number in the expected lines.
        w.Step(1);
        starter.body = c.body;
        w.Step(3);
        EXPECT_EQ(starter.journal, c.expected);
    }
}

TEST(Sequence, StopSequenceEndsOnlyThatOne) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    int a = 0;
    int b = 0;
    // By the end, a has counted 1 at the start and 2 in the first steps, then stops at 3. The
    // other goes on for three more steps and reaches 6.
    const SequenceHandle ha = host.StartSequence(CountFrames(&a));
    const SequenceHandle hb = host.StartSequence(CountFrames(&b));
    EXPECT_FALSE(ha == hb);
    w.Step(2);
    host.StopSequence(ha);
    host.StopSequence(SequenceHandle{}); // no sequence: nothing happens
    w.Step(3);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 6);
    EXPECT_FALSE(w.Scene().Sequences().IsRunning(ha));
    EXPECT_TRUE(w.Scene().Sequences().IsRunning(hb));

    auto& other = w.Scene().CreateObject("Other").AddComponent<Host>();
    int c = 0;
    (void)other.StartSequence(CountFrames(&c));
    // Covers only the sequences this component started. The one on the other component keeps
    // counting: 1 at its start plus 2 steps gives 3.
    host.StopAllSequences();
    w.Step(2);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(c, 3);
}

enum class Ending { Destroy, DestroyImmediate, Deactivate, DeactivateParent };

struct EndingCase {
    const char* name;
    Ending how;
};
// Names the row in test output instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }


class SequencesEndWith : public ::testing::TestWithParam<EndingCase> {};

TEST_P(SequencesEndWith, TheirComponentOrItsActivity) {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    GameObject& parent = scene.CreateObject("Parent");
    // Placed under a parent so that one row can deactivate the parent alone and show that the
    // child's sequences end with it.
    GameObject& object = scene.CreateObject("Host", &parent.GetTransform());
    auto& host = object.AddComponent<Host>();
    auto& bystander = scene.CreateObject("Bystander").AddComponent<Host>();
    int count = 0;
    int bystanderCount = 0;
    (void)host.StartSequence(CountFrames(&count));
    (void)bystander.StartSequence(CountFrames(&bystanderCount));
    w.Step(2);
    ASSERT_EQ(count, 3);

    switch (GetParam().how) {
    case Ending::Destroy:
        scene.Destroy(object);
        break;
    case Ending::DestroyImmediate:
        scene.DestroyImmediate(object);
        break;
    case Ending::Deactivate:
        object.SetActive(false);
        break;
    case Ending::DeactivateParent:
        parent.SetActive(false);
        break;
    }
    w.Step(1);
    // Read after one more step. The deferred destroy lets that frame run, so the count goes from 3
    // to 4; the other three endings take effect at once and leave it at 3.
    const int atEnd = count;
    // A deferred destroy lets the frame it is in run to its end.
    EXPECT_EQ(atEnd, GetParam().how == Ending::Destroy ? 4 : 3);
    // Turning the object back on must not revive the sequence: the count has to stay the same
    // through the next three steps.
    if (GetParam().how == Ending::Deactivate) {
        object.SetActive(true);
    } else if (GetParam().how == Ending::DeactivateParent) {
        parent.SetActive(true);
    }
    w.Step(3);
    EXPECT_EQ(count, atEnd);
    // Started once and stepped 2 + 1 + 3 times, so 7. It is also the one sequence left in the
    // scene's count.
    EXPECT_EQ(bystanderCount, 7);
    EXPECT_EQ(scene.Sequences().Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sequence, SequencesEndWith,
                         ::testing::Values(EndingCase{"Destroy", Ending::Destroy},
                                           EndingCase{"DestroyImmediate", Ending::DestroyImmediate},
                                           EndingCase{"Deactivate", Ending::Deactivate},
                                           EndingCase{"DeactivateParent", Ending::DeactivateParent}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Sequence, AnInactiveObjectStartsNoSequence) {
    Testing::TestWorld w;
    GameObject& object = w.Scene().CreateObject("Sleeper");
    object.SetActive(false);
    auto& host = object.AddComponent<Host>();
    Journal journal;
    // The journal stays empty because the refusal comes before the first step. The caller gets an
    // empty handle and a log line, not an exception.
    const SequenceHandle handle = host.StartSequence(Steps(&journal));
    EXPECT_FALSE(handle);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(w.Log().Contains("Sequence not started: object 'Sleeper' is inactive"));
}

TEST(Sequence, AnInertSceneRunsNoSequence) {
    // Built directly with null arguments instead of through a test world. Here StartSequence
    // throws, unlike the inactive object above, and again before any of the body has run.
    Scene inert("template", nullptr, nullptr);
    auto& host = inert.CreateObject("Host").AddComponent<Host>();
    Journal journal;
    EXPECT_THROW((void)host.StartSequence(Steps(&journal)), InvalidOperationError);
    EXPECT_TRUE(journal.empty());
}

// Destroys its own object in the middle of Update and then goes on using itself, so the
// component's memory has to last until Update returns. Starting a sequence at that point must be
// refused with a log line.
class LastWish : public Component {
public:
    // Points to a variable of the test, which can still be read after the component is gone. It
    // would be at least 1 if the sequence had run its first step.
    int* count = nullptr;

protected:
    void Update() override {
        GetScene().DestroyImmediate(GetGameObject());
        // Too late: a sequence started now would outlive its component.
        (void)StartSequence(CountFrames(count));
    }
};

TEST(Sequence, AComponentDestroyedAtOnceStartsNoSequence) {
    Testing::TestWorld w;
    int count = 0;
    w.Scene().CreateObject("Doomed").AddComponent<LastWish>().count = &count;
    w.Step(5);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(w.Scene().Sequences().Count(), 0u);
    EXPECT_TRUE(w.Scene().Objects().empty());
    EXPECT_TRUE(w.Log().Contains("Sequence not started: a component of 'Doomed' is destroyed"));
}

TEST(Sequence, TimeScaleZeroHoldsGameWaitsButNotRealtimeWaits) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    bool game = false;
    bool real = false;
    (void)host.StartSequence(WaitOnce(Wait::Seconds, 0.05f, &game));
    (void)host.StartSequence(WaitOnce(Wait::Realtime, 0.05f, &real));
    // Both waits are already under way when time stops. The realtime one ends within the 120
    // frames.
    w.Engine().SetTimeScale(0);
    w.Step(120);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    w.Engine().SetTimeScale(1);
    // The game wait still needs all three of its frames, so none of the 120 frozen ones counted
    // towards it: two are not enough and the third ends it.
    w.Step(2);
    EXPECT_FALSE(game);
    w.Step(1);
    EXPECT_TRUE(game);
}

Sequence Inner(Journal* journal) {
    // Declared first, so it is destroyed last in the body: on a normal end its line follows "inner
    // end", and on a stop it is the only line written.
    Cleanup cleanup{journal, "inner cleanup"};
    journal->push_back("inner begin");
    co_await WaitForSeconds(0.05f);
    journal->push_back("inner end");
}

Sequence Outer(Journal* journal) {
    journal->push_back("outer begin");
    // Waits for the inner sequence as a whole. The outer one continues in the same step in which
    // the inner one ends, after the inner one's locals are gone.
    co_await Inner(journal);
    journal->push_back("outer after inner");
    co_await NextFrame();
    journal->push_back("outer end");
}

TEST(Sequence, ANestedSequenceRunsInlineAndTheOuterGoesOnWhenItEnds) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    Journal journal;
    const SequenceHandle handle = host.StartSequence(Outer(&journal));
    EXPECT_EQ(journal, (Journal{"outer begin", "inner begin"}));
    // The inner wait of 0.05 s takes three frames, so nothing is written in the first two. The
    // third writes three lines at once, and the outer sequence's own frame wait puts "outer end"
    // in the fourth.
    w.Step(2);
    EXPECT_EQ(journal.size(), 2u);
    w.Step(1);
    EXPECT_EQ(journal,
              (Journal{"outer begin", "inner begin", "inner end", "inner cleanup", "outer after inner"}));
    w.Step(1);
    EXPECT_EQ(journal.back(), "outer end");
    EXPECT_FALSE(w.Scene().Sequences().IsRunning(handle));
}

TEST(Sequence, ANestedSequenceWithoutWaitsRunsWithinTheSameStep) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    Journal journal;
    auto outer = [](Journal* j) -> Sequence {
        auto inner = [](Journal* j2) -> Sequence {
            j2->push_back("inner");
            co_return;
        };
        // Neither of these waits costs a frame, since the inner sequence ends without waiting. All
        // three lines are written before StartSequence returns.
        co_await inner(j);
        co_await inner(j);
        j->push_back("outer");
    };
    (void)host.StartSequence(outer(&journal));
    EXPECT_EQ(journal, (Journal{"inner", "inner", "outer"}));
    EXPECT_EQ(w.Scene().Sequences().Count(), 0u);
}

TEST(Sequence, StoppingTheOuterSequenceEndsTheNestedOne) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    Journal journal;
    const SequenceHandle handle = host.StartSequence(Outer(&journal));
    w.Step(1);
    // The nested sequence is cleaned up inside this call, not at the next step, as the comparison
    // right below shows. "inner end" is missing because the body is dropped at its wait and not
    // run to its end.
    host.StopSequence(handle);
    EXPECT_EQ(journal, (Journal{"outer begin", "inner begin", "inner cleanup"}));
    w.Step(5);
    EXPECT_EQ(journal.size(), 3u);
}

// Throws in the step with the given number, counted from the start: 0 throws inside StartSequence,
// 2 in the second frame after it.
Sequence Fail(int stepsBefore) {
    for (int i = 0; i < stepsBefore; ++i) {
        co_await NextFrame();
    }
    throw std::runtime_error("sequence failed");
}

// The first frame ends its own wait and begins the nested sequence, which throws in the second.
// The line after it must never run, so the journal stays empty.
Sequence FailNested(Journal* journal) {
    co_await NextFrame();
    co_await Fail(1);
    journal->push_back("not reached");
}

TEST(Sequence, AnExceptionReachesTheCallerAndEndsTheSequence) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    Journal journal;

    // In the first step: out of StartSequence.
    EXPECT_THROW((void)host.StartSequence(Fail(0)), std::runtime_error);
    EXPECT_EQ(w.Scene().Sequences().Count(), 0u);

    // In a later step, directly or in a nested sequence: out of the frame.
    struct Case {
        Sequence sequence;
        int quietFrames;
    };
    // Both throw in the second frame, hence one quiet frame each: Fail(2) uses up its two waits
    // itself, while the other splits them between the outer and the nested sequence.
    Case cases[] = {{Fail(2), 1}, {FailNested(&journal), 1}};
    for (auto& c : cases) {
        (void)host.StartSequence(std::move(c.sequence));
        w.Step(c.quietFrames);
        try {
            w.Step(1);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "sequence failed");
        }
        EXPECT_EQ(w.Scene().Sequences().Count(), 0u);
        // The failed sequence is gone, so the world can be stepped further and the same exception
        // does not come again.
        EXPECT_NO_THROW(w.Step(3));
    }
    EXPECT_TRUE(journal.empty());
}

enum class SelfEnd { StopHandle, StopAll, Destroy, DestroyImmediate, DeactivateSelf };

class SelfEnder : public Component {
public:
    // Set by the test from the result of StartSequence, so it is still empty while the first step
    // runs.
    SequenceHandle handle;
    int touches = 0;

    Sequence Run(SelfEnd how, int* after) {
        // Lets StartSequence return first, so that the handle is filled in before the sequence
        // uses it to stop itself.
        co_await NextFrame();
        switch (how) {
        case SelfEnd::StopHandle:
            StopSequence(handle);
            break;
        case SelfEnd::StopAll:
            StopAllSequences();
            break;
        case SelfEnd::Destroy:
            GetScene().Destroy(GetGameObject());
            break;
        case SelfEnd::DestroyImmediate:
            GetScene().DestroyImmediate(GetGameObject());
            break;
        case SelfEnd::DeactivateSelf:
            GetGameObject().SetActive(false);
            break;
        }
        // The rest of this step still runs, and may still reach its component.
        ++touches;
        // Lives in the test and not in the component, so it can be checked even in the rows that
        // destroy the component.
        ++*after;
        co_await NextFrame();
        // Must not be reached. In the rows that destroy the object it would write to a component
        // that no longer exists.
        ++touches;
        ++*after;
    }
};

struct SelfEndCase {
    const char* name;
    SelfEnd how;
    bool objectRemains;
};
// Names the row in test output instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const SelfEndCase& c, std::ostream* os) { *os << c.name; }


class SequenceEndingItself : public ::testing::TestWithParam<SelfEndCase> {};

TEST_P(SequenceEndingItself, FinishesItsStepAndGoesNoFurther) {
    const SelfEndCase c = GetParam();
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    auto& ender = scene.CreateObject("Ender").AddComponent<SelfEnder>();
    int after = 0;
    ender.handle = ender.StartSequence(ender.Run(c.how, &after));
    // The first frame ends the sequence, and the other three give it the chance to run on wrongly.
    // The counter would then be 2.
    w.Step(4);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(scene.Sequences().Count(), 0u);
    // The row that deactivates the object expects it to remain, so Find has to return inactive
    // objects too.
    EXPECT_EQ(scene.Find("Ender") != nullptr, c.objectRemains);
}

INSTANTIATE_TEST_SUITE_P(Sequence, SequenceEndingItself,
                         ::testing::Values(SelfEndCase{"StopHandle", SelfEnd::StopHandle, true},
                                           SelfEndCase{"StopAll", SelfEnd::StopAll, true},
                                           SelfEndCase{"Destroy", SelfEnd::Destroy, false},
                                           SelfEndCase{"DestroyImmediate", SelfEnd::DestroyImmediate, false},
                                           SelfEndCase{"DeactivateSelf", SelfEnd::DeactivateSelf, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Sequence, ASequenceStartedFromASequenceRunsItsFirstStepAtOnce) {
    Testing::TestWorld w;
    auto& host = w.Scene().CreateObject("Host").AddComponent<Host>();
    Journal journal;
    auto starter = [](Host* h, Journal* j) -> Sequence {
        co_await NextFrame();
        j->push_back("before");
        (void)h->StartSequence(Steps(j));
        j->push_back("after");
    };
    (void)host.StartSequence(starter(&host, &journal));
    w.Step(1);
    EXPECT_EQ(journal, (Journal{"before", "first", "after"}));
    w.Step(1);
    EXPECT_EQ(journal.back(), "second");
}

} // namespace
