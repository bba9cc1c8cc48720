#include "utilities/ApproximatelyEquals.h"
#include "utilities/PercentBetweenValues.h"
#include "utilities/SlowlyChangingValue.h"
#include "utilities/SnappedUniformlyAcceleratedChangingValue.h"
#include "utilities/UniformlyAcceleratedChangingValue.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SlowlyChangingValue, StopsOneStepShortOfItsTarget) {
    SlowlyChangingValue up(0, 1);
    up.SetTarget(1);
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        up.Update(0.3f);
        seen.push_back(up.Value());
    }
    EXPECT_FLOAT_EQ(seen[0], 0.3f);
    EXPECT_FLOAT_EQ(seen[1], 0.6f);
    EXPECT_FLOAT_EQ(seen[2], 0.9f);
    EXPECT_FLOAT_EQ(seen[3], 0.9f) << "the next step would reach 1, so it stops where it stands";
    EXPECT_FLOAT_EQ(seen[4], 0.9f);

    SlowlyChangingValue down(2, 1);
    down.SetTarget(1);
    down.Update(0.5f);
    EXPECT_FLOAT_EQ(down.Value(), 1.5f);
    down.Update(0.5f);
    EXPECT_FLOAT_EQ(down.Value(), 1.5f) << "1.5 - 0.5 reaches the target";

    SlowlyChangingValue idle(3, 1);
    idle.Update(1);
    EXPECT_FLOAT_EQ(idle.Value(), 3) << "stopped until a target is set";
    idle.SetTarget(3);
    idle.Update(0.1f);
    EXPECT_FLOAT_EQ(idle.Value(), 3) << "a target where it stands stops it without a change";
    idle.Update(0.1f);
    EXPECT_FLOAT_EQ(idle.Value(), 3);
}

TEST(UniformlyAcceleratedChangingValue, LandsExactlyOnItsTarget) {
    UniformlyAcceleratedChangingValue v(1, 0.01f, 0);
    v.SetTarget(1);
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        v.Update(0.3f);
        seen.push_back(v.Value());
    }
    EXPECT_FLOAT_EQ(seen[0], 0.3f);
    EXPECT_FLOAT_EQ(seen[1], 0.6f);
    EXPECT_FLOAT_EQ(seen[2], 0.9f);
    EXPECT_EQ(seen[3], 1.0f);
    EXPECT_EQ(seen[4], 1.0f);
    EXPECT_EQ(v.ToString(), "Current: 1, Target: 1, Stopped: True, IsTargetGreater: True");
}

TEST(UniformlyAcceleratedChangingValue, HeadsForZeroUntilATargetIsSet) {
    UniformlyAcceleratedChangingValue fromAbove(1, 0.01f, 5);
    fromAbove.SetTarget(5.005f); // within the tolerance of where it stands: ignored
    for (int i = 0; i < 4; ++i) {
        fromAbove.Update(1);
    }
    EXPECT_FLOAT_EQ(fromAbove.Value(), 1);
    fromAbove.Update(1);
    EXPECT_EQ(fromAbove.Value(), 0.0f);
    fromAbove.Update(1);
    EXPECT_EQ(fromAbove.Value(), 0.0f) << "stopped on arrival";

    // Below 0 the direction flag still says downward, so the first step of any length lands on 0.
    UniformlyAcceleratedChangingValue fromBelow(1, 0.01f, -5);
    fromBelow.Update(0.001f);
    EXPECT_EQ(fromBelow.Value(), 0.0f);
    EXPECT_EQ(fromBelow.ToString(), "Current: 0, Target: 0, Stopped: True, IsTargetGreater: False");
}

TEST(UniformlyAcceleratedChangingValue, IgnoresTargetsNearWhereItIsGoing) {
    UniformlyAcceleratedChangingValue v(1, 0.01f, 0);
    v.SetTarget(3);
    v.Update(1);
    v.SetTarget(3.005f);
    v.Update(1);
    v.Update(1);
    EXPECT_EQ(v.Value(), 3.0f) << "the ignored target left the motion toward 3 running";
    EXPECT_EQ(v.ToString(), "Current: 3, Target: 3, Stopped: True, IsTargetGreater: True");
    v.SetTarget(2.5f);
    v.Update(0.25f);
    EXPECT_FLOAT_EQ(v.Value(), 2.75f);
}

TEST(SnappedUniformlyAcceleratedChangingValue, PullsTargetsStrictlyInsideTheZone) {
    struct Row {
        float target;
        float aimed;
    };
    for (const Row& row : {Row{0.05f, 0}, Row{-0.05f, 0}, Row{0.1f, 0.1f}, Row{-0.1f, -0.1f}, Row{0.5f, 0.5f}}) {
        SnappedUniformlyAcceleratedChangingValue v(100, 0, 0.1f, 0.001f, 1);
        v.SetTarget(row.target);
        v.Update(1); // long enough to arrive anywhere
        EXPECT_EQ(v.Value(), row.aimed) << row.target;
    }
}

TEST(ApproximatelyEquals, BoundIsInclusive) {
    EXPECT_TRUE(ApproximatelyEquals(1, 1.5f, 0.5f));
    EXPECT_FALSE(ApproximatelyEquals(1, 1.5f, 0.25f));
    EXPECT_TRUE(ApproximatelyEquals(-2, -2, 0).Value());
    const bool asCondition = ApproximatelyEquals(4, 3, 1);
    EXPECT_TRUE(asCondition);
}

TEST(PercentBetweenValues, ClampsTheShiftedValueToTheUnshiftedBounds) {
    struct Row {
        float min, max, value, result;
    };
    for (const Row& r : {Row{0, 10, 5, 0.5f}, Row{0, 10, 15, 1}, Row{0, 10, -3, 0}, Row{10, 20, 15, 1},
                         Row{10, 20, 25, 1.5f}, Row{10, 20, 40, 2}}) {
        EXPECT_FLOAT_EQ(PercentBetweenValues(r.min, r.max).GetResult(r.value), r.result)
            << r.min << ".." << r.max << " at " << r.value;
    }
}
