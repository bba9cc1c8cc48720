/*
 * Checks that pulses are counted by the built-in recording device until a test's own device takes
 * over, and again once that one is removed.
 */
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/haptics/Haptics.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Platform;

namespace {

class CountingDevice final : public HapticDevice {
public:
    explicit CountingDevice(int& pulses) : _pulses(pulses) {}
    void MediumPulse() override { ++_pulses; }

private:
    // Lives in the test, which can still read it after giving the device away.
    int& _pulses;
};

TEST(Haptics, TheRecordingDeviceCountsEveryPulse) {
    Testing::TestWorld w;
    Haptics& haptics = w.Engine().Extension<Haptics>();
    EXPECT_EQ(&w.Engine().Extension<Haptics>(), &haptics);
    EXPECT_EQ(haptics.PulseCount(), 0);
    for (int i = 0; i < 3; ++i) {
        haptics.Pulse();
    }
    EXPECT_EQ(haptics.PulseCount(), 3);
}

TEST(Haptics, ADeviceOfItsOwnGetsThePulsesUntilItIsTakenAway) {
    Testing::TestWorld w;
    Haptics& haptics = w.Engine().Extension<Haptics>();
    haptics.Pulse();
    int pulses = 0;
    haptics.SetDevice(std::make_unique<CountingDevice>(pulses));
    haptics.Pulse();
    haptics.Pulse();
    EXPECT_EQ(pulses, 2);
    // The count belongs to the recording device, so there is none to ask for now.
    EXPECT_THROW((void)haptics.PulseCount(), InvalidOperationError);

    haptics.SetDevice(nullptr);
    haptics.Pulse();
    EXPECT_EQ(pulses, 2);
    // Recording starts afresh: the pulse from before the swap is not counted, or this would be 2.
    EXPECT_EQ(haptics.PulseCount(), 1);
}

} // namespace
