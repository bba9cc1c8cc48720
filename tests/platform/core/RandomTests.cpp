/*
 * Checks the random generator: equal seeds repeat a sequence, the engine's generator is seeded
 * from the world's options, and the ranges respect their bounds. Integer ranges exclude the upper
 * bound, while float ranges and Value include it. The generators here have fixed seeds, so the
 * statistical checks give the same result on each run and cannot fail now and then by chance.
 */
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

#include "support/TestWorld.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <utility>
#include <vector>

using Platform::Random;

namespace {

// Takes the generator by reference, so the draws advance the caller's generator and a second call
// goes on where the first stopped.
std::vector<uint32_t> Draws(Random& r, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(r.NextUInt());
    }
    return out;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random a(42);
    Random b(42);
    Random other(43);
    const auto first = Draws(a, 100);
    EXPECT_EQ(first, Draws(b, 100));
    EXPECT_NE(first, Draws(other, 100));

    // Reseeding starts the sequence over, whatever was drawn before.
    a.SetSeed(42);
    EXPECT_EQ(Draws(a, 100), first);
    // The draws are not stuck on a few values.
    std::map<uint32_t, int> distinct;
    for (uint32_t v : first) {
        ++distinct[v];
    }
    EXPECT_EQ(distinct.size(), 100u);
}

TEST(Random, TheEngineGeneratorFollowsTheWorldSeed) {
    Testing::TestWorld::Options seeded;
    seeded.seed = 7;
    Testing::TestWorld a(seeded);
    Testing::TestWorld b(seeded);
    // A fresh generator matches from its first draw only if building the world has used up no
    // draws of the engine's generator.
    Random expected(7);
    const auto draws = Draws(a.Engine().GetRandom(), 20);
    EXPECT_EQ(draws, Draws(b.Engine().GetRandom(), 20));
    EXPECT_EQ(draws, Draws(expected, 20));

    // Components draw from the same generator.
    struct Host : Platform::Component {};
    auto& host = a.Scene().CreateObject("Host").AddComponent<Host>();
    EXPECT_EQ(&host.GetRandom(), &a.Engine().GetRandom());
}

struct IntRangeCase {
    int32_t min;
    int32_t max; // excluded
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntRangeCase. A row prints as, for example, -3..3.
[[maybe_unused]] void PrintTo(const IntRangeCase& c, std::ostream* os) { *os << c.min << ".." << c.max; }


class IntRange : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(IntRange, CoversEveryValueBelowTheUpperBound) {
    const auto [min, max] = GetParam();
    Random r(3);
    std::map<int32_t, int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = r.Range(min, max);
        ASSERT_GE(v, min);
        ASSERT_LT(v, max);
        ++seen[v];
    }
    // With max excluded, 10..17 must yield 7 distinct values and 0..1 just the value 0. The widest
    // row has 10 values, so 2000 draws leave ample room to meet each of them.
    EXPECT_EQ(seen.size(), static_cast<size_t>(max - min));
}

INSTANTIATE_TEST_SUITE_P(Random, IntRange,
                         ::testing::Values(IntRangeCase{0, 2}, IntRangeCase{0, 1}, IntRangeCase{-3, 3},
                                           IntRangeCase{10, 17}, IntRangeCase{-100, -90}));

TEST(Random, AnEmptyIntRangeGivesItsLowerBound) {
    Random r(5);
    // Equal and reversed bounds both count as empty. {5, 3} gives 5, the first argument, not the
    // smaller one.
    const std::pair<int32_t, int32_t> empty[] = {{5, 5}, {5, 3}, {-2, -2}};
    for (const auto& [min, max] : empty) {
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(r.Range(min, max), min);
        }
    }
}

TEST(Random, TheWidestIntRangeStaysInside) {
    Random r(9);
    // The distance between these bounds is 4294967295, which does not fit in int32_t, so computing
    // it in that type would overflow.
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = r.Range(lo, hi);
        ASSERT_LT(v, hi);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(Random, FloatRangeStaysWithinItsBoundsAndSpreadsOverThem) {
    struct Case {
        float min;
        float max;
    };
    const Case cases[] = {{0, 1}, {-1, 1}, {2.5f, 3}, {-82.9911575f, 65.9206696f}, {4, 4}};
    for (const auto& c : cases) {
        Random r(11);
        // Each extreme starts at the opposite bound, so the draws can only pull it outwards. For
        // 2.5 to 3 the draws must come within 0.005 of either end; for 4 to 4 the tolerance is 0.
        float lowest = c.max;
        float highest = c.min;
        for (int i = 0; i < 5000; ++i) {
            const float v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        const float span = c.max - c.min;
        EXPECT_LE(lowest - c.min, span * 0.01f);
        EXPECT_LE(c.max - highest, span * 0.01f);
    }
}

TEST(Random, FloatRangeReachesBothBoundsAndNeverPassesThem) {
    // Seed 8 draws a top value (Value() == 1) within its first million draws. A twin generator shows
    // which draw it is; Range at that draw must give the upper bound itself, not a hair above it.
    const std::pair<float, float> ranges[] = {{-82.9911575f, 65.9206696f}, {0.1f, 0.7f}, {-1, 1}};
    for (const auto& [min, max] : ranges) {
        Random probe(8);
        Random subject(8);
        bool top = false;
        // The comparison holds only while Range and Value use the same number of draws per call,
        // which keeps the twins in step. The cap of 4194304 draws ends the search if no top value
        // comes, and the check after the loop then fails.
        for (int i = 0; i < (1 << 22) && !top; ++i) {
            top = probe.Value() == 1.0f;
            const float v = subject.Range(min, max);
            ASSERT_GE(v, min);
            ASSERT_LE(v, max) << "draw " << i;
            if (top) {
                EXPECT_EQ(v, max);
            }
        }
        EXPECT_TRUE(top);
    }
}

TEST(Random, ValueCoversZeroToOne) {
    Random r(13);
    int low = 0;
    int high = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Exactly 0.5 counts as high, so the two counters add up to 10000. An even split has a
        // standard deviation of 50, which puts the limit of 4500 far outside normal scatter.
        low += v < 0.5f ? 1 : 0;
        high += v >= 0.5f ? 1 : 0;
    }
    // Roughly even halves: a broken mapping would pile draws up at one end.
    EXPECT_GT(low, 4500);
    EXPECT_GT(high, 4500);
}

} // namespace
