/*
 * Cuts hairs on a small test face and follows what comes after: a hair waits 0.2 s and reports its
 * drop, the goal counts down, and the last report completes the goal, while earlier ones arm a
 * hint that shows an arrow 3 s later. Each test builds its own fixture, and those that follow
 * drops through the goal or the hint call WireAndStart before the first cut. The tests advance
 * time themselves by stepping the world, so the order of cuts, steps and checks matters. Later
 * tests cover restoring hairs, destroyed objects and attempts that end while a drop is still
 * pending.
 */
#include "goal/Hairs.h"
#include "goal/NextHairTooltip.h"
#include "goal/Shavable.h"
#include "goal/TooltipArrow.h"
#include "monster/CameraInMenu.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentHooks.h"
#include "platform/core/Errors.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "player/Borders.h"
#include "support/FaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using Testing::FaceFixture;

namespace {
constexpr float Step = 0.02f;

bool Visible(FaceFixture& f, int hair) {
    return f.Get<Platform::SpriteRenderer>("Face/Hair " + std::to_string(hair)).Enabled();
}
Platform::Rigidbody2D& Body(FaceFixture& f, int hair) {
    return f.Get<Platform::Rigidbody2D>("Face/Hair " + std::to_string(hair));
}

// Hairs far from the barbers, so only the test cuts them.
std::vector<FaceFixture::HairSpec> Row(int count, bool rewarded = false) {
    // Hairs stand 0.1 apart from x = -4.0, and the column repeats after 80: hair 79 is at 3.9 and
    // hair 80 would lie on hair 0. The largest row used here is 61, so none overlap.
    std::vector<FaceFixture::HairSpec> hairs;
    for (int i = 0; i < count; ++i) {
        hairs.push_back({{-4.0f + 0.1f * static_cast<float>(i % 80), 3.5f}, std::nullopt, rewarded});
    }
    return hairs;
}

} // namespace

TEST(Shavable, StartsHiddenAndRestingThenShows) {
    FaceFixture f(Row(2));
    EXPECT_FALSE(Visible(f, 0));
    EXPECT_TRUE(Body(f, 0).Simulated()) << "hidden but touchable after start";
    EXPECT_EQ(Body(f, 0).GravityScale(), 0);
    const int order = f.Get<Platform::SpriteRenderer>("Face/Hair 0").SortingOrder();
    // The starting order lies between 0 and 199, below the 999 that a flung hair is given.
    EXPECT_GE(order, 0);
    EXPECT_LT(order, 200);
    f.Goal().Show();
    EXPECT_TRUE(Visible(f, 0));
    EXPECT_TRUE(Visible(f, 1));
}

TEST(Shavable, TwoCuttersInOneStepDropItOnceAndOtherLayersDoNothing) {
    // Under the left barber (the pivot, on the cutter layer) and next to it.
    FaceFixture f(FaceFixture::Hairs{{{-1, 0}}, {{1, 0}}});
    f.WireAndStart();
    int drops = 0;
    auto a = f.Hair(0).SubscribeOnDrop([&](Shavable&) { ++drops; });
    auto b = f.Hair(1).SubscribeOnDrop([&](Shavable&) { ++drops; });
    // One step is enough for the cutter to mark the hair as shaved, but its drop is reported only
    // after the 0.2 s wait. That is why IsShaved is checked here and the drop count after another
    // 0.5 s.
    f.World().Step(1, Step);
    EXPECT_TRUE(f.Hair(0).IsShaved()) << "the pivot barber cuts";
    EXPECT_FALSE(f.Hair(1).IsShaved()) << "the orbiting barber's edge layer does not";
    f.Hair(0).Drop(); // a second cut in the same moment
    f.World().StepSeconds(0.5, Step);
    // Both hairs add to the same counter, so 1 means that hair 0 reported once despite two cuts
    // and hair 1 not at all.
    EXPECT_EQ(drops, 1);
}

TEST(Shavable, HideAndFlingFollowTheDrawAndRewardedPiecesAreAlwaysFlung) {
    for (bool rewarded : {false, true}) {
        FaceFixture f(Row(24, rewarded));
        f.WireAndStart();
        int hidden = 0;
        int flung = 0;
        for (int i = 0; i < 24; ++i) {
            f.Hair(i).Drop();
            // Stops at 0.18 s, just short of the 0.2 s wait, so the hair has not drawn its chance
            // yet. The 0.04 s further down carries it past the wait, to 0.22 s.
            f.World().StepSeconds(0.18, Step);
            // The next draw of the engine's generator is this hair's hide chance.
            Platform::Random probe = f.World().Engine().GetRandom();
            // The probe is a copy, so drawing from it leaves the engine's generator where it was
            // and the hair gets the same number. A draw of 49 hides an unrewarded hair and 50
            // flings it. Anything else that drew from the generator between here and the end of
            // the wait would break the match.
            const int draw = probe.Range(0, 100);
            f.World().StepSeconds(0.04, Step);
            // A flung hair may leave the view at once and be hidden then; its gravity tells it was flung.
            const bool wasFlung = Body(f, i).GravityScale() == 5;
            EXPECT_EQ(!wasFlung, !rewarded && draw < 50) << "hair " << i << " drew " << draw;
            if (!wasFlung) {
                ++hidden;
                EXPECT_FALSE(Visible(f, i));
                EXPECT_FALSE(Body(f, i).Simulated());
            } else {
                ++flung;
                EXPECT_EQ(f.Get<Platform::SpriteRenderer>("Face/Hair " + std::to_string(i)).SortingOrder(), 999);
            }
        }
        if (rewarded) {
            EXPECT_EQ(hidden, 0);
        } else {
            EXPECT_GT(hidden, 0) << "24 draws give both outcomes";
            EXPECT_GT(flung, 0);
        }
    }
}

TEST(Shavable, ADependencyChainFallsLinkByLink) {
    // The last value of a hair is the index of the one it hangs on: hair 1 on hair 0, and hair 2
    // on hair 1. Only hair 0 is cut by the test.
    FaceFixture f(FaceFixture::Hairs{{{-4, 3}}, {{-3.5f, 3}, 0}, {{-3, 3}, 1}});
    f.WireAndStart();
    std::vector<std::pair<int, double>> heard;
    std::vector<Platform::Subscription> subs;
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the loop variable is gone when the drop is heard;
        // the list and the fixture are captured by reference and outlive the steps.
        subs.push_back(f.Hair(i).SubscribeOnDrop([&, i](Shavable&) { heard.emplace_back(i, f.World().Engine().GetClock().time); }));
    }
    const double cut = f.World().Engine().GetClock().time;
    f.Hair(0).Drop();
    f.World().StepSeconds(1, Step);
    ASSERT_EQ(heard.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(heard[static_cast<size_t>(i)].first, i);
        // Each link adds its own 0.2 s wait, so the drops are heard about 0.2, 0.4 and 0.6 s after
        // the cut. The tolerance is one step of 0.02 s plus a little for rounding.
        EXPECT_NEAR(heard[static_cast<size_t>(i)].second - cut, 0.2 * (i + 1), 0.021) << "link " << i;
    }

    // Cutting a dependent first: its later call from the dependency does nothing.
    FaceFixture g(FaceFixture::Hairs{{{-4, 3}}, {{-3.5f, 3}, 0}});
    g.WireAndStart();
    int dependentDrops = 0;
    auto s = g.Hair(1).SubscribeOnDrop([&](Shavable&) { ++dependentDrops; });
    g.Hair(1).Drop();
    g.Hair(0).Drop();
    g.World().StepSeconds(1, Step);
    EXPECT_EQ(dependentDrops, 1);
}

// A cut always reaches the goal: on an inactive hair at once, and when the hair goes inactive in its
// 0.2 s wait, at that moment.
TEST(Shavable, ACutOnAnInactiveHairStillReachesTheGoal) {
    FaceFixture f(Row(3));
    f.WireAndStart();
    int completed = 0;
    auto s = f.Goal().Completed().Subscribe([&] { ++completed; });
    f.Hair(0).GetGameObject().SetActive(false);
    f.Hair(0).Drop();
    EXPECT_EQ(f.Goal().HairsCountdown(), 2) << "reported at once";
    EXPECT_FALSE(Visible(f, 0));

    f.Hair(1).Drop();
    f.World().StepSeconds(0.1, Step);
    f.Hair(1).GetGameObject().SetActive(false);
    // Nothing is stepped between the deactivation and this check, so the drop must be reported
    // from within SetActive, about 0.1 s before the wait would have ended.
    EXPECT_EQ(f.Goal().HairsCountdown(), 1) << "reported when the wait was cut short";
    f.Hair(1).GetGameObject().SetActive(true);
    // Long enough for a resumed or restarted wait to run out, which would count the same hair a
    // second time.
    f.World().StepSeconds(0.5, Step);
    EXPECT_EQ(f.Goal().HairsCountdown(), 1) << "and only once";

    f.Hair(2).Drop();
    f.World().StepSeconds(0.3, Step);
    // Hair 2 is cut the ordinary way. The goal completes only if the two unusual cuts before it
    // were each counted.
    EXPECT_EQ(completed, 1);
}

// A hair that never started (inactive from the beginning) can be cut too.
TEST(Shavable, AHairInactiveFromTheStartCanBeCut) {
    FaceFixture f(Row(1));
    Platform::Scene& scene = f.World().Scene();
    // No step runs between cloning the hair and deactivating the clone.
    Platform::GameObject& extra = scene.Instantiate(f.Hair(0).GetGameObject());
    extra.SetActive(false);
    int drops = 0;
    auto s = extra.GetComponent<Shavable>()->SubscribeOnDrop([&](Shavable&) { ++drops; });
    extra.GetComponent<Shavable>()->Drop();
    // No time is stepped in this test, so the report has to come from within Drop itself.
    EXPECT_EQ(drops, 1);
}

TEST(Shavable, RestoreBringsAGoneHairBackReadyToBeCutAgain) {
    FaceFixture f(Row(1));
    f.WireAndStart();
    auto& hair = f.Hair(0);
    const Platform::Vector3 start = hair.GetTransform().Position();
    const int order = f.Get<Platform::SpriteRenderer>("Face/Hair 0").SortingOrder();
    hair.Drop();
    // By now the hair's draw has either hidden it or flung it, and the checks after Restore must
    // hold for both: a hidden hair is shown again, and a flung one gets back its place, sorting
    // order and zero gravity.
    f.World().StepSeconds(1.5, Step);
    hair.Restore();
    EXPECT_FALSE(hair.IsShaved());
    EXPECT_TRUE(Visible(f, 0));
    EXPECT_EQ(hair.GetTransform().Position(), start);
    EXPECT_EQ(f.Get<Platform::SpriteRenderer>("Face/Hair 0").SortingOrder(), order);
    EXPECT_EQ(Body(f, 0).GravityScale(), 0);
    EXPECT_EQ(Body(f, 0).Velocity(), (Platform::Vector2{0, 0}));
    // Leftover gravity or speed would move the hair within these steps even though its position
    // was reset.
    f.World().Step(3, Step);
    EXPECT_NEAR(hair.GetTransform().Position().y, start.y, 1e-4f) << "at rest";
    int drops = 0;
    auto s = hair.SubscribeOnDrop([&](Shavable&) { ++drops; });
    hair.Drop();
    f.World().StepSeconds(0.3, Step);
    EXPECT_EQ(drops, 1);
}

TEST(Shavable, AFlungHairIsHiddenOnceItLeavesTheView) {
    // A rewarded hair is flung whatever it draws, so this test does not depend on the generator.
    FaceFixture f(Row(1, true));
    f.WireAndStart();
    f.Hair(0).Drop();
    f.World().StepSeconds(0.3, Step);
    EXPECT_TRUE(Visible(f, 0)) << "flung, still in view";
    EXPECT_TRUE(Body(f, 0).Simulated());
    ASSERT_TRUE(f.World().StepUntil([&] { return !Visible(f, 0); }, 400)) << "gravity 5 pulls it out of view";
    EXPECT_LT(f.Hair(0).GetTransform().Position().y, -5.0f);
    EXPECT_FALSE(Body(f, 0).Simulated());
}

TEST(Hairs, CountsDownLogsAndCompletesAfterTheLastDrop) {
    FaceFixture f(Row(3));
    f.WireAndStart();
    std::vector<std::string> events;
    auto s = f.Goal().Completed().Subscribe([&] {
        events.push_back("Completed");
        EXPECT_FALSE(f.World().Log().Contains("[Goal:Hairs] Hairs list are empty, win detected")) << "logged after the handlers";
    });
    // Each drop gets 0.3 s, longer than its 0.2 s wait, so it is counted before the next cut.
    for (int i = 0; i < 3; ++i) {
        f.Hair(i).Drop();
        f.World().StepSeconds(0.3, Step);
    }
    EXPECT_EQ(events, std::vector<std::string>{"Completed"});
    EXPECT_TRUE(f.World().Log().Contains("[Goal:Hairs] Hairs remaining: 2"));
    EXPECT_TRUE(f.World().Log().Contains("[Goal:Hairs] Hairs remaining: 1"));
    // The last drop logs the win line instead of a count of 0.
    EXPECT_FALSE(f.World().Log().Contains("[Goal:Hairs] Hairs remaining: 0"));
    EXPECT_TRUE(f.World().Log().Contains("[Goal:Hairs] Hairs list are empty, win detected"));
    EXPECT_EQ(f.Goal().HairsCountdown(), 0);
}

TEST(Hairs, SixtyOneHairsLogAtSixtyAndThirtyAndTheLastFive) {
    FaceFixture f(Row(61));
    f.WireAndStart();
    // All 61 are cut before any time passes, so their waits end together, yet the goal must still
    // count them one by one and pass through 60, 30 and 5 to 1.
    for (int i = 0; i < 61; ++i) {
        f.Hair(i).Drop();
    }
    f.World().StepSeconds(0.3, Step);
    std::set<int> logged;
    for (const auto& line : f.World().Log().Messages()) {
        const std::string prefix = "[Goal:Hairs] Hairs remaining: ";
        if (line.rfind(prefix, 0) == 0) {
            logged.insert(std::stoi(line.substr(prefix.size())));
        }
    }
    // A set drops order and repeats, so this checks which counts are logged, not how often.
    EXPECT_EQ(logged, (std::set<int>{60, 30, 5, 4, 3, 2, 1}));
}

TEST(Hairs, TheShavingNoiseRunsOnlyWithSoundOn) {
    for (int sound : {1, 0}) {
        FaceFixture f(Row(2));
        f.WireAndStart();
        // Written after the start, so the setting must take effect on a goal that is already
        // running.
        f.World().Prefs().SetInt("Sounds", sound);
        f.Hair(0).Drop();
        f.World().StepSeconds(0.3, Step);
        EXPECT_EQ(f.Goal().HairsCountdown(), 1) << "counted either way";
        auto& audio = f.World().Engine().Extension<Platform::AudioSystem>();
        EXPECT_EQ(audio.StartedCount("sounds/shave_start.wav") > 0, sound == 1) << "sound " << sound;
    }
}

TEST(Hairs, RestoreAfterALossBringsEveryHairAndTheFullCountBack) {
    FaceFixture f(Row(12));
    f.WireAndStart();
    // Cuts hairs 0, 2, 4 and so on up to 10, six in all, so Restore meets cut and untouched hairs
    // side by side.
    for (int i = 0; i < 12; i += 2) {
        f.Hair(i).Drop();
    }
    f.World().StepSeconds(1, Step);
    EXPECT_EQ(f.Goal().HairsCountdown(), 6);
    f.Goal().Restore();
    EXPECT_EQ(f.Goal().HairsCountdown(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(f.Hair(i).IsShaved());
        EXPECT_TRUE(Visible(f, i));
    }
}

TEST(Hairs, EditorFlagsDropAllOrAllButTen) {
    struct Case {
        int hairs;
        const char* flag;
        int dropped;
    };
    // Eight hairs are fewer than the ten to keep, so none drop; of twelve, two drop; the other
    // flag drops all five.
    for (const Case& c : {Case{8, "_clearHairsExcept10", 0}, Case{12, "_clearHairsExcept10", 2}, Case{5, "_clearHairs", 5}}) {
        FaceFixture f(Row(c.hairs), {}, 90, {{c.flag, true}});
        f.WireAndStart();
        Platform::ComponentHooks::Validate(f.Goal());
        Platform::ComponentHooks::Validate(f.Goal()); // the flag was cleared: nothing more
        f.World().StepSeconds(0.3, Step);
        EXPECT_EQ(f.Goal().HairsCountdown(), c.hairs - c.dropped) << c.flag << " on " << c.hairs;
        // With twelve hairs the dropped ones are 10 and 11, so the first ten must be uncut. The
        // smaller of the two numbers keeps the index within rows shorter than ten.
        for (int i = 0; i < std::min(c.hairs, 10); ++i) {
            // Turning one side into a std::string compares the text; two plain character pointers
            // would compare addresses.
            EXPECT_EQ(f.Hair(i).IsShaved(), c.flag == std::string("_clearHairs")) << i;
        }
    }
}

TEST(NextHairTooltip, AppearsThreeSecondsAfterADropAndEveryDropRearms) {
    FaceFixture f(Row(8));
    f.WireAndStart();
    f.Hair(0).Drop();
    f.World().StepSeconds(0.2, Step); // the drop is reported now
    // Counted from the first cut, the drop is reported at about 0.2 s and checked at 3.1 s, which
    // is 0.1 s before its wait ends. The second is reported at about 3.3 s and checked at 6.2 s,
    // again 2.9 s into its wait. The final 0.2 s passes the 3 s mark.
    f.World().StepSeconds(2.9, Step);
    EXPECT_FALSE(f.Arrow().Shown());
    f.Hair(1).Drop();
    f.World().StepSeconds(0.2, Step);
    f.World().StepSeconds(2.9, Step);
    EXPECT_FALSE(f.Arrow().Shown()) << "the second drop restarted the wait";
    f.World().StepSeconds(0.2, Step);
    EXPECT_TRUE(f.Arrow().Shown());
    EXPECT_GT(f.Get<Platform::SpriteRenderer>("Arrow").GetColor().a, -0.01f);
    // Looks at the newest message, so anything logged after the placement would fail this.
    EXPECT_TRUE(f.World().Log().Messages().back().rfind("Radius vector: ", 0) == 0) << "logged at every placement";

    f.Hair(2).Drop();
    f.World().StepSeconds(0.25, Step);
    EXPECT_FALSE(f.Arrow().Shown()) << "a drop hides it";
    EXPECT_FLOAT_EQ(f.Get<Platform::SpriteRenderer>("Arrow").GetColor().a, 0);
}

TEST(NextHairTooltip, TheLastDropHidesAndArmsNothingAndAWinOrLossStopsIt) {
    FaceFixture f(Row(2));
    f.WireAndStart();
    f.Hair(0).Drop();
    f.World().StepSeconds(3.5, Step);
    ASSERT_TRUE(f.Arrow().Shown());
    f.Hair(1).Drop();
    f.World().StepSeconds(0.3, Step);
    EXPECT_FALSE(f.Arrow().Shown());
    EXPECT_FALSE(f.Hint().Waiting());
    // Longer than the 3 s wait, so a timer armed by the last drop would have shown the arrow by
    // now.
    f.World().StepSeconds(4, Step);
    EXPECT_FALSE(f.Arrow().Shown());

    FaceFixture g(Row(3), FaceFixture::Pieces{{{0, 0}, {8, 8}}});
    g.WireAndStart();
    g.Hair(0).Drop();
    g.World().StepSeconds(3.5, Step);
    ASSERT_TRUE(g.Hint().Showing());
    g.World().Step(1, Step);
    g.Tap(); // on the border: Lost
    EXPECT_FALSE(g.Hint().Showing());
    EXPECT_FALSE(g.Hint().Waiting());
    EXPECT_TRUE(g.Arrow().Shown()) << "the lost presenter hides the arrow, not the hint";
}

// The hint's timers end with it: dropped while its 3 s wait runs, nothing calls into it later.
TEST(NextHairTooltip, AHintDroppedWhileWaitingIsNeverCalledAgain) {
    FaceFixture f(Row(4));
    f.WireAndStart();
    // A second hint beside the fixture's own, sharing its hairs and arrow. No hair is cut in this
    // test, so the fixture's hint is not armed by a drop and cannot show the arrow in its place.
    auto hint = std::make_unique<Quillmere::Goal::NextHairTooltip>(&f.PlayerCamera(), f.Goal().Shavables(), &f.Arrow(),
                                                                  f.Borders(), f.Goal());
    hint->SetRemainingHairsCount(3);
    ASSERT_TRUE(hint->Waiting());
    // Taken while the wait is running, so the one stream missing after the reset is the timer of
    // this hint.
    const size_t streams = f.World().Scene().Streams().Count();
    hint.reset();
    EXPECT_EQ(f.World().Scene().Streams().Count(), streams - 1);
    f.World().StepSeconds(4, Step);
    EXPECT_FALSE(f.Arrow().Shown());
}

// Whatever the hint points at may be destroyed before it.
TEST(NextHairTooltip, HairsDestroyedInPlayAreNotPointedAt) {
    FaceFixture f(Row(2));
    f.WireAndStart();
    f.World().Scene().Destroy(f.Hair(1).GetGameObject());
    f.Hair(0).Drop();
    // Covers the 0.2 s before the drop is reported and the 3 s wait, with 0.3 s to spare, so the
    // hint has had its chance to pick a hair.
    f.World().StepSeconds(3.5, Step);
    EXPECT_FALSE(f.Arrow().Shown()) << "the only hair left is gone";
}

TEST(NextHairTooltip, PointsAtTheFarthestUncutHairWithTheStableTie) {
    // The player shot sits at (0, 0, -10) at the start; distances in 3D.
    FaceFixture f(FaceFixture::Hairs{{{0, 2}}, {{3, 4}}, {{-3, 4}}, {{0, 1}}});
    f.WireAndStart();
    f.Camera().StopSpectatingPlayer(); // the player shot stays where it is
    f.PlayerCamera().SetPosition({0, 0, -10});
    // This cut only arms the hint. Of the hairs left, (0, 2) is about 10.2 from the camera and the
    // other two about 11.18, the root of 9 + 16 + 100.
    f.Hair(3).Drop();
    f.World().StepSeconds(3.3, Step);
    ASSERT_TRUE(f.Arrow().Shown());
    // (3, 4) and (-3, 4) are equally far; the first in the list wins.
    const Platform::Vector3 target = f.Arrow().TargetPosition();
    // From the camera to (3, 4, 0) is (3, 4, 10), with length 11.18, which gives the unit vector
    // (0.27, 0.36, 0.89). About 1.5 times that is 0.40 and 0.54 in x and y, while z is set to 0.
    // The logged vector has the opposite signs because it runs from the hair to the camera.
    EXPECT_NEAR(target.x, 0.40f, 0.01f);
    EXPECT_NEAR(target.y, 0.54f, 0.01f);
    EXPECT_EQ(target.z, 0.0f);
    // The angle also runs from the hair to the camera: the direction (-3, -4) lies at -126.87
    // degrees, read back as 233.13.
    EXPECT_NEAR(f.Arrow().GetTransform().Rotation(), 360.0f - 126.87f, 0.01f);
    EXPECT_TRUE(f.World().Log().Contains("Radius vector: (-0.27, -0.36, -0.89)"));
}

TEST(TooltipArrow, GlidesAtMostAStepAFrameAndRefusesWhileHidden) {
    FaceFixture f({});
    auto& arrow = f.Arrow();
    // The arrow starts hidden, and both calls must throw until Show is called.
    EXPECT_THROW(arrow.ShowInPosition({1, 0, 0}), Platform::InvalidOperationError);
    EXPECT_THROW(arrow.ShowInRotation(10), Platform::InvalidOperationError);
    arrow.GetTransform().SetPosition({0, 0, 0});
    arrow.Show();
    // 0.05 is less than the 0.08 the arrow may move in a frame, so it arrives at once.
    arrow.ShowInPosition({0.05f, 0, 0});
    f.World().Step(1, Step);
    EXPECT_EQ(arrow.GetTransform().Position(), (Platform::Vector3{0.05f, 0, 0})) << "reached in the same frame";

    // The z of 5 must be ignored: the loop below waits for the arrow at z = 0.
    arrow.ShowInPosition({1.05f, 0, 5});
    int frames = 0;
    // Exact equality works only if the last, shorter move lands on the target itself. The limit of
    // 100 frames ends the loop if it never does, and the count below then fails.
    while (arrow.GetTransform().Position() != Platform::Vector3{1.05f, 0, 0} && frames < 100) {
        f.World().Step(1, Step);
        ++frames;
    }
    // 1 / 0.08 is 12.5, so twelve full moves cover 0.96 and the thirteenth covers the remaining
    // 0.04.
    EXPECT_EQ(frames, 13) << "one unit takes 13 frames of 0.08";

    // Blinking on the unscaled clock: it goes on while the game clock is held.
    f.World().Engine().SetTimeScale(0);
    std::set<float> alphas;
    for (int i = 0; i < 10; ++i) {
        f.World().Step(1, Step);
        alphas.insert(f.Get<Platform::SpriteRenderer>("Arrow").GetColor().a);
    }
    // A blink that only switched between two values would give at most 2; more than 5 in ten
    // frames means the alpha changes gradually.
    EXPECT_GT(alphas.size(), 5u);
    arrow.Hide();
    f.World().Step(2, Step);
    EXPECT_EQ(f.Get<Platform::SpriteRenderer>("Arrow").GetColor().a, 0.0f) << "the blink stopped";
}

TEST(Hairs, AfterAnEndedAttemptALateDropNeitherWinsNorRearmsTheHintUntilRestore) {
    FaceFixture f(Row(2));
    f.WireAndStart();
    int completed = 0;
    auto s = f.Goal().Completed().Subscribe([&] { ++completed; });
    f.Hair(0).Drop();
    f.World().StepSeconds(0.3, Step);
    f.Hair(1).Drop(); // cut just before the losing tap
    // What the loss does: the hint goes off first, then the loss flow ends the attempt.
    f.Hint().Disable();
    f.Goal().EndAttempt();
    // Lets the wait of hair 1 run out after the attempt has ended, so its drop arrives late, and
    // before Restore, so it cannot count against the retry.
    f.World().StepSeconds(0.3, Step);
    EXPECT_EQ(completed, 0) << "the loss prevails";
    EXPECT_FALSE(f.Hint().Waiting()) << "no hint on the game-over screen";
    EXPECT_FALSE(f.World().Log().Contains("[Goal:Hairs] Hairs list are empty, win detected"));

    f.Goal().Restore();
    EXPECT_FALSE(f.Goal().AttemptEnded());
    EXPECT_EQ(f.Goal().HairsCountdown(), 2);
    for (int i = 0; i < 2; ++i) {
        f.Hair(i).Drop();
        f.World().StepSeconds(0.3, Step);
    }
    // The count was still 0 before Restore, so this one completion belongs to the retry.
    EXPECT_EQ(completed, 1) << "the retry plays normally";
}
