#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace Platform {

struct AudioClip;

// A clip's samples as numbers in [-1, 1), the channels averaged into one. 8- and 16-bit PCM.
std::vector<double> MonoSamples(const AudioClip& clip);

// How loud a clip is, in dB below full scale (a full-scale square wave is 0 dBFS, a full-scale sine
// -3.01). The RMS is taken over the active part only, so a clip's fade or a silent tail does not make
// it read quieter than it sounds: the run from the first to the last 10 ms block whose own RMS lies
// within 40 dB of the loudest block, trimmed inside those blocks to the first and last sample that
// reaches that level.
struct Loudness {
    double rmsDb = 0;
    double peakDb = 0;
    size_t activeBegin = 0; // samples
    size_t activeEnd = 0;
};

// A silent or empty clip reads -inf for both.
Loudness MeasureLoudness(std::span<const double> samples, int sampleRate);

// What a looped clip does where its end runs into its start: the step from the last sample to the
// first, beside the steps between neighbours inside the clip. A seam no larger than the steps the clip
// takes anyway is not heard as a click; one under the median step is smoother than most of the clip.
struct LoopSeam {
    double jump = 0;
    double largestInside = 0;
    double medianInside = 0;
};

LoopSeam MeasureLoopSeam(std::span<const double> samples);

} // namespace Platform
