// A whole attempt on a small face: the barbers land, orbit, and scripted taps walk them from hair to
// hair; another script steps on a border.

#include "goal/Hairs.h"
#include "goal/Shavable.h"
#include "player/Borders.h"
#include "player/Rotation.h"
#include "support/FaceFixture.h"

#include <gtest/gtest.h>

using Testing::FaceFixture;

namespace {
constexpr float Step = 0.02f;

// At 90 degrees a second a quarter turn is 50 steps. Walking leg over leg from the start, the pivots
// land on (1, 0), (1, -2), (3, -2), (3, -4).
const FaceFixture::Hairs Path{{{1, 0}}, {{1, -2}}, {{3, -2}}, {{3, -4}}};

// A ring of border pieces around the path, out of the barbers' reach.
FaceFixture::Pieces Ring() {
    FaceFixture::Pieces ring;
    for (int i = -4; i <= 8; i += 2) {
        ring.push_back({{static_cast<float>(i), 4.5f}, {2, 0.5f}});
        ring.push_back({{static_cast<float>(i), -8.5f}, {2, 0.5f}});
    }
    for (int j = -8; j <= 4; j += 2) {
        ring.push_back({{-5.5f, static_cast<float>(j)}, {0.5f, 2}});
        ring.push_back({{9.5f, static_cast<float>(j)}, {0.5f, 2}});
    }
    return ring;
}
} // namespace

TEST(ShavingRound, ScriptedTapsShaveEveryHairAndTheGoalCompletesOnce) {
    FaceFixture f(Path, Ring());
    f.WireAndStart();
    int completed = 0;
    int lost = 0;
    auto c = f.Goal().Completed().Subscribe([&] { ++completed; });
    auto l = f.Borders().Lost().Subscribe([&] { ++lost; });

    f.World().Step(1, Step);
    for (int tap = 0; tap < 4; ++tap) {
        f.Tap();
        f.World().Step(1, Step); // the new pivot's cutter contact begins in this step
        EXPECT_TRUE(f.Hair(tap).IsShaved()) << "tap " << tap;
        for (int later = tap + 1; later < 4; ++later) {
            EXPECT_FALSE(f.Hair(later).IsShaved()) << "hair " << later << " after tap " << tap;
        }
        f.World().Step(tap < 3 ? 49 : 15, Step);
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(f.Goal().HairsCountdown(), 0);
    EXPECT_TRUE(f.World().Log().Contains("[Goal:Hairs] Hairs list are empty, win detected"));
    f.World().Step(100, Step);
    EXPECT_EQ(completed, 1) << "nothing more to drop";
}

TEST(ShavingRound, ATapOntoABorderEndsTheAttemptOnce) {
    FaceFixture::Pieces pieces = Ring();
    pieces.push_back({{1, -2}}); // where the second tap puts the left barber down
    FaceFixture f(FaceFixture::Hairs{{{1, 0}}, {{3, -2}}}, pieces);
    f.WireAndStart();
    int lost = 0;
    auto l = f.Borders().Lost().Subscribe([&] { ++lost; });

    f.World().Step(1, Step);
    f.Tap();
    f.World().Step(50, Step);
    EXPECT_EQ(lost, 0) << "the first landing is clear of every piece";
    EXPECT_TRUE(f.Hair(0).IsShaved());

    f.Tap();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(f.World().Log().Count("[Rule:Borders] Player stepped on border. Game end detected"), 1);
    f.World().Step(20, Step);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(f.Hair(1).IsShaved());
}
