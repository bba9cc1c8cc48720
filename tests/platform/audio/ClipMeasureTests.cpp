#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using namespace Platform;

namespace {

constexpr int Rate = 22050;

std::vector<double> Silence(double seconds) { return std::vector<double>(static_cast<size_t>(seconds * Rate), 0.0); }

std::vector<double> Sine(double amplitude, double hz, double seconds) {
    std::vector<double> s(static_cast<size_t>(std::lround(seconds * Rate)));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / Rate);
    }
    return s;
}

std::vector<double> Square(double amplitude, double seconds) {
    std::vector<double> s(static_cast<size_t>(seconds * Rate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = (i / 50) % 2 == 0 ? amplitude : -amplitude;
    }
    return s;
}

std::vector<double> Join(std::vector<std::vector<double>> parts) {
    std::vector<double> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(ClipMeasure, LoudnessIsTakenOverTheActivePart) {
    struct Case {
        const char* what;
        std::vector<double> samples;
        double rmsDb, peakDb;
    };
    const Case cases[] = {
        {"a full-scale square", Square(1.0, 0.5), 0.0, 0.0},
        {"a full-scale sine", Sine(1.0, 441, 0.5), -3.01, 0.0},
        {"a square at half scale", Square(0.5, 0.5), -6.02, -6.02},
        // Silence around a sound is not part of how loud it is.
        {"a quiet sine between silences", Join({Silence(0.5), Sine(0.1, 441, 0.2), Silence(1.0)}), -23.01, -20.0},
        // A soft tail more than 40 dB under the body is left out with the silence.
        {"a tail 50 dB down", Join({Square(0.5, 0.3), Square(0.5 * 0.00316, 0.3)}), -6.02, -6.02},
    };
    for (const Case& c : cases) {
        const Loudness l = MeasureLoudness(c.samples, Rate);
        EXPECT_NEAR(l.rmsDb, c.rmsDb, 0.05) << c.what;
        EXPECT_NEAR(l.peakDb, c.peakDb, 0.05) << c.what;
    }
    const Loudness quiet = MeasureLoudness(Join({Silence(0.5), Sine(0.1, 441, 0.2), Silence(1.0)}), Rate);
    EXPECT_NEAR(static_cast<double>(quiet.activeBegin), 0.5 * Rate, Rate / 100.0);
    EXPECT_NEAR(static_cast<double>(quiet.activeEnd), 0.7 * Rate, Rate / 100.0);
}

TEST(ClipMeasure, SilenceHasNoLoudness) {
    for (const auto& samples : {std::vector<double>{}, Silence(0.3)}) {
        const Loudness l = MeasureLoudness(samples, Rate);
        EXPECT_TRUE(std::isinf(l.rmsDb) && l.rmsDb < 0) << samples.size();
        EXPECT_TRUE(std::isinf(l.peakDb) && l.peakDb < 0) << samples.size();
    }
}

TEST(ClipMeasure, ALoopOfWholeCyclesHasNoSeamAndOneCutMidCycleHasOne) {
    struct Case {
        double hz;
        bool clicks;
    };
    // 0.5 s at 22050 Hz: 110 Hz gives 55 whole cycles; the others end a twentieth or a quarter of a
    // cycle short of the start.
    for (const Case c : {Case{110, false}, Case{110.1, true}, Case{110.5, true}}) {
        const LoopSeam seam = MeasureLoopSeam(Sine(0.5, c.hz, 0.5));
        EXPECT_EQ(seam.jump > seam.largestInside, c.clicks) << c.hz << " Hz: jump " << seam.jump << ", inside "
                                                            << seam.largestInside;
    }
}

TEST(ClipMeasure, TheSeamIsWeighedAgainstTheStepsInside) {
    const std::vector<double> s{0.05, 0.1, 0.4, 0.3, 0.2, 0.1};
    const LoopSeam seam = MeasureLoopSeam(s);
    EXPECT_NEAR(seam.jump, 0.05, 1e-12);
    EXPECT_NEAR(seam.largestInside, 0.3, 1e-12);
    EXPECT_NEAR(seam.medianInside, 0.1, 1e-12);
}

TEST(ClipMeasure, MonoSamplesAverageTheChannels) {
    const std::vector<int16_t> stereo{16384, -16384, 32767, 32767, -32768, 0};
    const auto clip = ParseWav(EncodeWav16(stereo, Rate, 2));
    ASSERT_TRUE(clip.Ok()) << clip.Error();
    const std::vector<double> mono = MonoSamples(*clip);
    ASSERT_EQ(mono.size(), 3u);
    EXPECT_DOUBLE_EQ(mono[0], 0.0);
    EXPECT_NEAR(mono[1], 1.0, 1e-4);
    EXPECT_DOUBLE_EQ(mono[2], -0.5);
}

} // namespace
