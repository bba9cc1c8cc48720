#include "platform/core/FramePacer.h"

#include <gtest/gtest.h>

using Platform::FramePacer;

namespace {

// Runs `frames` frames whose work takes `work` seconds and whose sleeps overshoot by `overshoot`,
// as a loop does: wait until due, start, work. Returns when the last one started.
double RunLoop(FramePacer& pacer, double& now, int frames, int fps, double work, double overshoot) {
    double lastStart = now;
    for (int i = 0; i < frames; ++i) {
        const double wait = pacer.WaitBefore(now);
        if (wait > 0) {
            now += wait + overshoot;
        }
        lastStart = now;
        pacer.Started(now, fps);
        now += work;
    }
    return lastStart;
}

} // namespace

TEST(FramePacer, HoldsTheTargetRateOnAverageWhateverTheWorkOrTheSleepsOvershoot) {
    struct Row {
        int fps;
        double work;      // seconds a frame's own work takes
        double overshoot; // how late each sleep wakes
    };
    const Row rows[] = {
        {120, 0.0005, 0.0}, {120, 0.004, 0.0003}, {120, 0.0080, 0.0002}, {60, 0.001, 0.001}, {30, 0.02, 0.002},
    };
    for (const Row& row : rows) {
        FramePacer pacer;
        double now = 100.0;
        const double first = RunLoop(pacer, now, 1, row.fps, row.work, row.overshoot);
        const double last = RunLoop(pacer, now, 1200, row.fps, row.work, row.overshoot);
        const double rate = 1200 / (last - first);
        EXPECT_NEAR(rate, row.fps, row.fps * 0.001) << row.fps << " fps, work " << row.work;
    }
}

TEST(FramePacer, AFrameDueIsNotHeldAndALateOneStartsANewCadenceInsteadOfABurst) {
    FramePacer pacer;
    EXPECT_EQ(pacer.WaitBefore(5.0), 0) << "the first frame waits for nothing";
    pacer.Started(5.0, 100);
    EXPECT_NEAR(pacer.WaitBefore(5.004), 0.006, 1e-12);
    EXPECT_EQ(pacer.WaitBefore(5.010), 0);
    pacer.Started(5.0105, 100);
    EXPECT_NEAR(pacer.WaitBefore(5.0105), 0.0095, 1e-12) << "the overshoot comes off the next wait";

    // A long stall (a slow frame, the window hidden): the next frames come a period apart, not at once.
    pacer.Started(9.0, 100);
    EXPECT_NEAR(pacer.WaitBefore(9.0), 0.01, 1e-12);
    pacer.Started(9.01, 100);
    EXPECT_NEAR(pacer.WaitBefore(9.01), 0.01, 1e-12);

    // A rate of 0 or below paces at 60.
    FramePacer unset;
    unset.Started(1.0, 0);
    EXPECT_NEAR(unset.WaitBefore(1.0), 1.0 / 60, 1e-12);
}
