// quillmere_synth as shipped: what it writes is what assets/sounds holds, run after run, and no two
// of its sounds are one sound twice.

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipMeasure.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every .wav in `folder`, by file name.
std::map<std::string, Bytes> Sounds(const fs::path& folder) {
    std::map<std::string, Bytes> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".wav") {
            out[entry.path().filename().string()] = ReadAll(entry.path());
        }
    }
    return out;
}

std::map<std::string, Bytes> RunSynth(const fs::path& into) {
    const std::string command = "'" + std::string(QUILLMERE_SYNTH_BINARY) + "' '" + into.string() + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Sounds(into);
}

std::vector<double> Samples(const std::string& name, const Bytes& bytes) {
    const auto read = Platform::ParseWav(bytes);
    EXPECT_TRUE(read.Ok()) << name << ": " << (read ? "" : read.Error());
    const Platform::AudioClip clip = read ? *read : Platform::AudioClip{};
    std::vector<double> s(clip.FrameCount());
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(clip.pcm[2 * i] | (clip.pcm[2 * i + 1] << 8)) / 32768.0;
    }
    return s;
}

// What a listener tells sounds apart by, each part summing to 1: where the power lies across twelve
// octave-wide bands (from 20 Hz up), and how it spreads over ten equal slices of the clip's time.
struct Fingerprint {
    std::vector<double> bands = std::vector<double>(12, 0.0);
    std::vector<double> envelope = std::vector<double>(10, 0.0);
    double seconds = 0;
};

Fingerprint Take(const std::vector<double>& s, int rate) {
    Fingerprint f;
    f.seconds = static_cast<double>(s.size()) / rate;
    constexpr size_t Frame = 512;
    std::vector<double> window(Frame);
    for (size_t i = 0; i < Frame; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / Frame);
    }
    for (size_t start = 0; start < s.size(); start += Frame / 2) {
        for (size_t k = 1; k < Frame / 2; ++k) {
            double re = 0, im = 0;
            for (size_t i = 0; i < Frame && start + i < s.size(); ++i) {
                const double a = 2 * std::numbers::pi * static_cast<double>(k * i) / Frame;
                re += s[start + i] * window[i] * std::cos(a);
                im -= s[start + i] * window[i] * std::sin(a);
            }
            const double hz = static_cast<double>(k) * rate / Frame;
            const auto band = static_cast<size_t>(std::clamp(std::log2(hz / 20.0), 0.0, 11.0));
            f.bands[band] += re * re + im * im;
        }
    }
    for (size_t i = 0; i < s.size(); ++i) {
        f.envelope[std::min<size_t>(9, i * 10 / s.size())] += s[i] * s[i];
    }
    for (auto* part : {&f.bands, &f.envelope}) {
        double sum = 0;
        for (double v : *part) {
            sum += v;
        }
        for (double& v : *part) {
            v /= sum;
        }
    }
    return f;
}

// 0 for one sound twice (louder or softer alike); up to 2 for each part when nothing overlaps.
double Apart(const Fingerprint& a, const Fingerprint& b) {
    double d = 0;
    for (size_t i = 0; i < a.bands.size(); ++i) {
        d += std::abs(a.bands[i] - b.bands[i]);
    }
    for (size_t i = 0; i < a.envelope.size(); ++i) {
        d += std::abs(a.envelope[i] - b.envelope[i]);
    }
    return d + std::abs(std::log(a.seconds / b.seconds));
}

// How far apart two sounds must be. A clip copied under a new name, made louder, or played 5 % slower
// comes out under 0.2; the most alike pair the synthesiser makes (the fall's cry and the win's
// arpeggio) lies above 0.5.
constexpr double Enough = 0.35;

TEST(Synth, WritesTheShippedSoundsByteForByteOnEveryRun) {
    Testing::TempDir first("quillmere-synth"), second("quillmere-synth");
    const auto one = RunSynth(first.Path());
    const auto two = RunSynth(second.Path());
    const auto shipped = Sounds(fs::path(QUILLMERE_SOURCE_DIR) / "assets" / "sounds");
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, two) << "two runs wrote different bytes";
    std::vector<std::string> made, kept;
    for (const auto& [name, bytes] : one) {
        made.push_back(name);
    }
    for (const auto& [name, bytes] : shipped) {
        kept.push_back(name);
    }
    ASSERT_EQ(made, kept) << "assets/sounds and the synthesiser name different sounds";
    for (const auto& [name, bytes] : one) {
        EXPECT_TRUE(bytes == shipped.at(name)) << name << " in assets/sounds is not what the synthesiser writes now";
    }
}

TEST(Synth, NoTwoSoundsAreTheSameSound) {
    const auto shipped = Sounds(fs::path(QUILLMERE_SOURCE_DIR) / "assets" / "sounds");
    std::map<std::string, Fingerprint> prints;
    for (const auto& [name, bytes] : shipped) {
        prints[name] = Take(Samples(name, bytes), 22050);
    }
    for (auto a = prints.begin(); a != prints.end(); ++a) {
        for (auto b = std::next(a); b != prints.end(); ++b) {
            EXPECT_GT(Apart(a->second, b->second), Enough) << a->first << " and " << b->first << " sound alike";
        }
    }
}

TEST(Synth, TheLikenessMeasureCatchesACopy) {
    const auto shipped = Sounds(fs::path(QUILLMERE_SOURCE_DIR) / "assets" / "sounds");
    const auto original = Samples("talk.wav", shipped.at("talk.wav"));
    std::vector<double> quieter = original, stretched;
    for (double& v : quieter) {
        v *= 0.5;
    }
    // Played 5 % slower: every pitch a little lower, the clip a little longer.
    for (double t = 0; t + 1 < static_cast<double>(original.size()); t += 0.95) {
        const auto i = static_cast<size_t>(t);
        stretched.push_back(original[i] + (original[i + 1] - original[i]) * (t - static_cast<double>(i)));
    }
    const Fingerprint talk = Take(original, 22050);
    EXPECT_LT(Apart(talk, Take(quieter, 22050)), 1e-9);
    EXPECT_LT(Apart(talk, Take(stretched, 22050)), Enough);
}

// The mix: one-shots at -18 dBFS RMS and the shaving noise at -20, each within 3 dB, none clipping.
TEST(Synth, EveryShippedSoundIsMixedToTheSameLoudnessWithoutClipping) {
    const auto shipped = Sounds(fs::path(QUILLMERE_SOURCE_DIR) / "assets" / "sounds");
    ASSERT_FALSE(shipped.empty());
    for (const auto& [name, bytes] : shipped) {
        const double target = name.starts_with("shave_") ? -20.0 : -18.0;
        const Platform::Loudness l = Platform::MeasureLoudness(Samples(name, bytes), 22050);
        EXPECT_GE(l.rmsDb, target - 3) << name << " is too quiet beside the others";
        EXPECT_LE(l.rmsDb, target + 3) << name << " is too loud beside the others";
        EXPECT_LE(l.peakDb, -0.99) << name << " peaks above -1 dBFS";
    }
}

// The shaving noise plays on a loop for as long as the barbers cut: its last sample runs into its
// first no harder than two neighbours inside it typically do, so the loop point is not heard as a
// click.
TEST(Synth, TheShavingLoopJoinsItsStartWithoutAClick) {
    const auto shipped = Sounds(fs::path(QUILLMERE_SOURCE_DIR) / "assets" / "sounds");
    const auto loop = Samples("shave_loop.wav", shipped.at("shave_loop.wav"));
    const Platform::LoopSeam seam = Platform::MeasureLoopSeam(loop);
    EXPECT_LE(seam.jump, seam.medianInside) << "the step across the loop point is " << seam.jump
                                            << ", the median step inside " << seam.medianInside;
    EXPECT_LE(seam.jump, seam.largestInside);
    // The same clip looped from a few samples past its start: seams the measure must catch.
    for (const std::ptrdiff_t skip : {5, 20, 40}) {
        const std::vector<double> cut(loop.begin() + skip, loop.end());
        const Platform::LoopSeam bad = Platform::MeasureLoopSeam(cut);
        EXPECT_GT(bad.jump, bad.medianInside) << "from sample " << skip;
    }
}

} // namespace
