/*
 * Drives a PictureBudget by hand through the frames of a cache that holds pictures at several
 * sizes. Sizes are added or used, EndFrame closes the frame, and OverCap names what has to go to
 * get back under the cap. Naming and removing are separate steps, which the Release helper joins
 * as a cache would. The budget is told only keys and byte counts, so no picture is made and the
 * weights are small numbers that add up just over or under the cap.
 */
#include "platform/backend-sdl/PictureBudget.h"

#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using Platform::Sdl::PictureBudget;
using Platform::Sdl::PictureKey;

namespace Platform::Sdl {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in PictureKey's own
// namespace. A failed comparison then prints "a.svg 10 x 10".
void PrintTo(const PictureKey& k, std::ostream* os) {
    *os << k.file << " " << k.width << " x " << k.height;
}
} // namespace Platform::Sdl

namespace {

// What a cache does with the budget's answer: lets go of each size it names.
std::vector<PictureKey> Release(PictureBudget& budget) {
    // The list is held apart from the budget, so that Remove cannot disturb the loop over it.
    const std::vector<PictureKey> out = budget.OverCap();
    for (const PictureKey& k : out) {
        budget.Remove(k);
    }
    return out;
}

TEST(PictureBudget, PastTheCapTheSizesUsedLongestAgoGoFirstNeverTheFramesOwn) {
    PictureBudget budget(250, true);
    const PictureKey a{"a.svg", 10, 10}, b{"b.svg", 10, 10}, c{"a.svg", 20, 20}, d{"d.svg", 5, 5};
    budget.Add(a, 100, false);
    budget.EndFrame();
    budget.Add(b, 100, false);
    budget.EndFrame();
    budget.Use(a); // a is now newer than b
    budget.EndFrame();
    budget.Add(c, 100, false);
    EXPECT_TRUE(budget.OverCap().empty()) << "300 held, but the frame's own 100 does not count";
    budget.EndFrame();
    budget.Add(d, 400, false);
    // Without d, which is the open frame's, 300 bytes count against 250. b was last used before a
    // and c, and letting it go leaves 200, so the release stops there.
    EXPECT_EQ(Release(budget), (std::vector<PictureKey>{b})) << "the oldest, until the rest fits beside d";
    EXPECT_TRUE(budget.Holds(a) && budget.Holds(c));
    EXPECT_TRUE(budget.Holds(d)) << "used in this frame, whatever it weighs";
    EXPECT_EQ(budget.Bytes(), 600);
    budget.EndFrame();
    // With the frame closed d counts too: 600, then 500 without a and 400 without c, still past
    // 250, so d goes as well.
    EXPECT_EQ(Release(budget), (std::vector<PictureKey>{a, c, d})) << "oldest first; d alone is past the cap";
    EXPECT_EQ(budget.Bytes(), 0);
    EXPECT_EQ(budget.Size(), 0);
}

TEST(PictureBudget, StandInsAreKeptBeyondTheCapOnlyWhileTheyStandIn) {
    for (const bool keep : {true, false}) {
        PictureBudget budget(100, keep);
        const PictureKey standIn{"face.svg", 8, 8}, size{"face.svg", 80, 80};
        budget.Add(standIn, 256, true);
        budget.Add(size, 90, false);
        budget.EndFrame();
        budget.EndFrame();
        EXPECT_EQ(budget.StandInBytes(), 256);
        const std::vector<PictureKey> released = Release(budget);
        if (keep) {
            EXPECT_TRUE(released.empty()) << "the stand-in's bytes are beyond the cap";
            EXPECT_TRUE(budget.Holds(standIn));
        } else {
            EXPECT_EQ(released, (std::vector<PictureKey>{standIn})) << "the size alone fits";
            EXPECT_EQ(budget.StandInBytes(), 0);
        }
        EXPECT_TRUE(budget.Holds(size));
    }
}

TEST(PictureBudget, WhatIsMadeOfASizeCountsWithItAndGoesWithIt) {
    PictureBudget budget(150, true);
    const PictureKey a{"a.svg", 10, 10}, b{"b.svg", 10, 10};
    budget.Add(a, 100, false);
    budget.Grow(a, 40);
    budget.Grow(PictureKey{"not-held.svg", 1, 1}, 1000); // nothing
    EXPECT_EQ(budget.Bytes(), 140);
    budget.Grow(a, -40);
    budget.Grow(a, 60);
    budget.EndFrame();
    budget.Add(b, 10, false);
    // a weighs 100 + 40 - 40 + 60 = 160, past the cap even without b's 10, which are the open
    // frame's. Were the growth lost, a's 100 would fit and nothing would be named.
    EXPECT_EQ(Release(budget), (std::vector<PictureKey>{a})) << "170 past 150 with what was made of it";
    EXPECT_EQ(budget.Bytes(), 10);
    budget.Add(b, 30, false);
    EXPECT_EQ(budget.Bytes(), 30) << "a size added again replaces itself";
}

TEST(PictureBudget, TheNearestSizeHeldIsByRatioOfTheSideThatDiffersMost) {
    PictureBudget budget(1000, true);
    budget.Add({"p.svg", 100, 50}, 1, false);
    budget.Add({"p.svg", 200, 100}, 1, false);
    budget.Add({"q.svg", 150, 75}, 1, false);
    struct Case {
        PictureKey wanted;
        bool found;
        PictureKey nearest;
        float stretch;
    };
    // For each size held, the stretch is the larger of its two side ratios, and the smallest
    // stretch wins. 140 x 70 is 1.4 from 100 x 50 and 1.43 from 200 x 100. 150 x 70 is 1.5 from
    // the first by its width but 100 / 70 = 1.43 from the second by its height, so the choice
    // changes.
    const Case cases[] = {
        {{"p.svg", 140, 70}, true, {"p.svg", 100, 50}, 1.4f},
        {{"p.svg", 150, 70}, true, {"p.svg", 200, 100}, 100.0f / 70.0f},
        {{"p.svg", 100, 50}, true, {"p.svg", 100, 50}, 1.0f},
        {{"r.svg", 100, 50}, false, {}, 0},
    };
    for (const Case& c : cases) {
        PictureKey found;
        float stretch = 0;
        ASSERT_EQ(budget.Nearest(c.wanted, found, stretch), c.found) << c.wanted.width;
        if (c.found) {
            EXPECT_EQ(found, c.nearest) << c.wanted.width;
            EXPECT_FLOAT_EQ(stretch, c.stretch) << c.wanted.width;
        }
    }
    EXPECT_TRUE(budget.HoldsAny("q.svg"));
    // The whole file name has to match, not just its beginning.
    EXPECT_FALSE(budget.HoldsAny("q"));
    budget.EndFrame();
    budget.Use({"q.svg", 150, 75});
    // p.svg was added before EndFrame and not used since, so it is left out.
    EXPECT_EQ(budget.UsedFiles(), (std::set<std::string>{"q.svg"}));
}

// A blend draws a picture from the size held while the worker makes the one wanted: once that has
// come, the size drawn only in its place is past its use, and the cap may take it at this frame's end.
TEST(PictureBudget, ASizeDrawnOnlyInPlaceOfOneThatCameMayGoAtOnce) {
    PictureBudget budget(50, true);
    const PictureKey standIn{"p.svg", 8, 8}, old{"p.svg", 100, 100}, mine{"p.svg", 50, 50}, other{"q.svg", 10, 10};
    budget.Add(standIn, 10, true);
    budget.Add(old, 100, false);
    budget.Add(mine, 100, false);
    budget.Add(other, 100, false);
    budget.EndFrame();
    // This frame: p wanted at 120 x 120 and drawn from `old`; `mine` drawn as itself, q as itself.
    budget.Use(old, false);
    budget.Use(standIn, false);
    budget.Use(mine);
    budget.Use(other);
    EXPECT_TRUE(budget.OverCap().empty()) << "all of it the frame's own";
    const PictureKey came{"p.svg", 120, 120};
    budget.Add(came, 100, false);
    // Called once the new size is held, this ends the frame's claim on `old`. Its 100 bytes then
    // count against the cap of 50 without waiting for EndFrame.
    budget.Replaced(came);
    EXPECT_EQ(Release(budget), (std::vector<PictureKey>{old}))
        << "only the size drawn in the new one's place goes; the stand-in, a size drawn as itself and "
           "other pictures stay";
    EXPECT_TRUE(budget.Holds(came));
    EXPECT_TRUE(budget.Holds(standIn));
}

} // namespace
