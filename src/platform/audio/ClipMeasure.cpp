#include "platform/audio/ClipMeasure.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Platform {

std::vector<double> MonoSamples(const AudioClip& clip) {
    const size_t frames = clip.FrameCount();
    const auto channels = static_cast<size_t>(std::max(clip.channels, 1));
    std::vector<double> out(frames, 0.0);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (size_t c = 0; c < channels; ++c) {
            const size_t i = f * channels + c;
            if (clip.bitsPerSample == 16) {
                const auto v = static_cast<int16_t>(clip.pcm[2 * i] | (clip.pcm[2 * i + 1] << 8));
                sum += v / 32768.0;
            } else {
                sum += (clip.pcm[i] - 128) / 128.0;
            }
        }
        out[f] = sum / static_cast<double>(channels);
    }
    return out;
}

namespace {

double Db(double amplitude) {
    return amplitude > 0 ? 20 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

double MeanSquare(std::span<const double> s) {
    double sum = 0;
    for (double v : s) {
        sum += v * v;
    }
    return s.empty() ? 0 : sum / static_cast<double>(s.size());
}

constexpr double ActiveRangeDb = 40;

} // namespace

Loudness MeasureLoudness(std::span<const double> samples, int sampleRate) {
    Loudness out;
    double peak = 0;
    for (double v : samples) {
        peak = std::max(peak, std::abs(v));
    }
    out.peakDb = Db(peak);
    const size_t block = std::max<size_t>(1, static_cast<size_t>(sampleRate / 100));
    std::vector<double> power;
    for (size_t at = 0; at < samples.size(); at += block) {
        power.push_back(MeanSquare(samples.subspan(at, std::min(block, samples.size() - at))));
    }
    const double loudest = power.empty() ? 0 : *std::max_element(power.begin(), power.end());
    if (loudest <= 0) {
        out.rmsDb = -std::numeric_limits<double>::infinity();
        return out;
    }
    // Powers, so the 40 dB range is a factor of 10^4.
    const double floor = loudest * std::pow(10.0, -ActiveRangeDb / 10);
    size_t first = 0, last = power.size() - 1;
    while (power[first] < floor) {
        ++first;
    }
    while (power[last] < floor) {
        --last;
    }
    // Inside the outer blocks, from the first sample and to the last one that reaches the floor.
    const double level = std::sqrt(floor);
    out.activeBegin = first * block;
    while (std::abs(samples[out.activeBegin]) < level) {
        ++out.activeBegin;
    }
    out.activeEnd = std::min(samples.size(), (last + 1) * block);
    while (std::abs(samples[out.activeEnd - 1]) < level) {
        --out.activeEnd;
    }
    out.rmsDb = Db(std::sqrt(MeanSquare(samples.subspan(out.activeBegin, out.activeEnd - out.activeBegin))));
    return out;
}

LoopSeam MeasureLoopSeam(std::span<const double> samples) {
    LoopSeam out;
    if (samples.size() < 2) {
        return out;
    }
    out.jump = std::abs(samples.front() - samples.back());
    std::vector<double> steps(samples.size() - 1);
    for (size_t i = 1; i < samples.size(); ++i) {
        steps[i - 1] = std::abs(samples[i] - samples[i - 1]);
    }
    out.largestInside = *std::max_element(steps.begin(), steps.end());
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    out.medianInside = *middle;
    return out;
}

} // namespace Platform
