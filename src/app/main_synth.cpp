// quillmere_synth OUTDIR: writes the game's sound clips, made from nothing but arithmetic, so every
// sound is ours and the same bytes come out of every run. Mono, 22050 Hz, 16-bit PCM WAVE, each mixed
// to its loudness. quillmere_synth --measure FILE... prints the loudness of WAV files.

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Rate = 22050;
constexpr double Nyquist = Rate / 2.0;
constexpr double TwoPi = 2 * std::numbers::pi;

using Buffer = std::vector<double>;

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * Rate)); }
double At(size_t i) { return static_cast<double>(i) / Rate; }

// Our own generator: the standard distributions differ between libraries, this does not.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed != 0 ? seed : 1) {}
    // Uniform in [-1, 1).
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483648.0 - 1.0;
    }
    double Between(double low, double high) { return low + (high - low) * (Next() + 1) / 2; }

private:
    uint32_t _state;
};

// A smooth 0..1 ramp, so nothing starts or stops with a step.
double Ease(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// Raised-cosine fades at both ends: no click where the clip starts or is cut.
void Fade(Buffer& b, double in, double out) {
    const size_t n = b.size();
    const size_t fi = std::min(n, Samples(in));
    const size_t fo = std::min(n, Samples(out));
    for (size_t i = 0; i < fi; ++i) {
        b[i] *= Ease(static_cast<double>(i) / static_cast<double>(fi));
    }
    for (size_t i = 0; i < fo; ++i) {
        b[n - 1 - i] *= Ease(static_cast<double>(i) / static_cast<double>(fo));
    }
}

void Mix(Buffer& into, const Buffer& add, size_t offset, double gain = 1) {
    if (into.size() < offset + add.size()) {
        into.resize(offset + add.size(), 0.0);
    }
    for (size_t i = 0; i < add.size(); ++i) {
        into[offset + i] += gain * add[i];
    }
}

// How loud harmonic `k` of a tone at `frequency` is; 0 drops it.
using Timbre = std::function<double(int k, double frequency)>;

// A band-limited harmonic tone whose pitch and loudness follow functions of time. The phase is
// accumulated, so pitch glides stay smooth; harmonics above the Nyquist frequency are left out.
Buffer Tone(double seconds, const std::function<double(double)>& pitch, const std::function<double(double)>& level,
            const Timbre& timbre, int maxHarmonics = 40) {
    Buffer b(Samples(seconds), 0.0);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = At(i);
        const double f = pitch(t);
        double s = 0;
        for (int k = 1; k <= maxHarmonics && k * f < Nyquist * 0.9; ++k) {
            const double w = timbre(k, f);
            if (w != 0) {
                s += w * std::sin(k * phase);
            }
        }
        b[i] = s * level(t);
        phase = std::fmod(phase + TwoPi * f / Rate, TwoPi);
    }
    return b;
}

// RBJ band-pass biquad (constant peak gain), run once over the buffer.
void BandPass(Buffer& b, double centre, double q) {
    const double w = TwoPi * centre / Rate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& s : b) {
        const double y = b0 * s + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = s;
        y2 = y1;
        y1 = y;
        s = y;
    }
}

// One-pole low-pass over a buffer taken as one period of an endless signal: a few laps settle the
// filter, so the last sample leads into the first exactly as any other pair does.
void LowPassCyclic(Buffer& b, double cutoff) {
    const double a = std::exp(-TwoPi * cutoff / Rate);
    double y = 0;
    Buffer out(b.size());
    for (int lap = 0; lap < 4; ++lap) {
        for (size_t i = 0; i < b.size(); ++i) {
            y = a * y + (1 - a) * b[i];
            out[i] = y;
        }
    }
    b = std::move(out);
}

// The motor's hiss: two poles, so it hushes rather than rasps.
void Warm(Buffer& hiss) {
    LowPassCyclic(hiss, 1800);
    LowPassCyclic(hiss, 1800);
}

// Loudness of a frequency through two vowel formants.
double Formants(double f, double f1, double f2) {
    auto peak = [f](double centre, double width) { return 1 / (1 + std::pow((f - centre) / width, 2)); };
    return 0.15 + peak(f1, 120) + 0.7 * peak(f2, 180);
}

// The shaver's motor: a bright buzz whose harmonics fall off gently.
double Buzz(int k, double) { return std::exp(-0.12 * k) / std::sqrt(static_cast<double>(k)); }

constexpr double MotorPitch = 130; // Hz: 65 whole cycles in the 0.5 s loop

Buffer Click() {
    const double seconds = 0.05;
    Buffer b(Samples(seconds), 0.0);
    Noise noise(11);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = At(i);
        b[i] = std::sin(TwoPi * 1700 * t) * std::exp(-t / 0.006) + 0.6 * std::sin(TwoPi * 620 * t) * std::exp(-t / 0.011) +
               0.25 * noise.Next() * std::exp(-t / 0.002);
    }
    Fade(b, 0.0008, 0.01);
    return b;
}

Buffer Blip() {
    const double seconds = 0.13;
    Buffer b = Tone(
        seconds, [](double t) { return 660 + 330 * Ease(t / 0.04); }, [](double t) { return std::exp(-t / 0.045); },
        [](int k, double) { return k == 1 ? 1.0 : k == 2 ? 0.18 : 0.0; });
    Fade(b, 0.004, 0.02);
    return b;
}

Buffer ShaveStart() {
    const double seconds = 0.3;
    Noise noise(21);
    Buffer b = Tone(
        seconds, [](double t) { return 45 + (MotorPitch - 45) * Ease(t / 0.26); },
        [](double t) { return 0.25 + 0.75 * Ease(t / 0.22); }, Buzz);
    Buffer hiss(b.size());
    for (size_t i = 0; i < hiss.size(); ++i) {
        hiss[i] = noise.Next() * Ease(At(i) / 0.3);
    }
    Warm(hiss);
    Mix(b, hiss, 0, 0.6);
    Fade(b, 0.01, 0.008);
    return b;
}

Buffer ShaveLoop() {
    const double seconds = 0.5;
    Noise noise(31);
    // Every part repeats a whole number of times in the clip, so its end runs into its start.
    Buffer b = Tone(
        seconds, [](double) { return MotorPitch; }, [](double t) { return 1 + 0.08 * std::sin(TwoPi * 4 * t); }, Buzz);
    Buffer hiss(b.size());
    for (double& s : hiss) {
        s = noise.Next();
    }
    Warm(hiss);
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] += 0.6 * hiss[i] * (1 + 0.3 * std::sin(TwoPi * 8 * At(i)));
    }
    // Begin at an upward zero crossing, where the start sound's fade-out meets it best.
    size_t best = 0;
    for (size_t i = 1; i < b.size(); ++i) {
        if (b[i - 1] < 0 && b[i] >= 0 && (best == 0 || std::abs(b[i]) < std::abs(b[best]))) {
            best = i;
        }
    }
    std::rotate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(best), b.end());
    return b;
}

Buffer ShaveEnd() {
    const double seconds = 0.2;
    Noise noise(41);
    Buffer b = Tone(
        seconds, [](double t) { return MotorPitch - (MotorPitch - 40) * Ease(t / 0.2); },
        [](double t) { return 1 - Ease(t / 0.2); }, Buzz);
    Buffer hiss(b.size());
    for (size_t i = 0; i < hiss.size(); ++i) {
        hiss[i] = noise.Next() * (1 - Ease(At(i) / 0.12));
    }
    Warm(hiss);
    Mix(b, hiss, 0, 0.6);
    Fade(b, 0.004, 0.015);
    return b;
}

Buffer Cry() {
    const double seconds = 0.7;
    Buffer b = Tone(
        seconds,
        [](double t) { return (430 - 170 * Ease(t / 0.7)) * (1 + 0.03 * std::sin(TwoPi * 7 * t) * Ease(t / 0.15)); },
        [](double t) { return Ease(t / 0.06) * (1 - 0.5 * Ease((t - 0.3) / 0.4)); },
        [](int k, double f) { return Formants(k * f, 780, 1150) / k; });
    Fade(b, 0.02, 0.2);
    return b;
}

Buffer Coin() {
    const double seconds = 0.5;
    const double switchAt = 0.08;
    Buffer b = Tone(
        seconds, [switchAt](double t) { return t < switchAt ? 987.77 : 1318.51; },
        [switchAt](double t) { return t < switchAt ? 0.8 : std::exp(-(t - switchAt) / 0.13); },
        [](int k, double) { return k == 1 ? 1.0 : k == 3 ? 0.22 : k == 5 ? 0.08 : 0.0; });
    Fade(b, 0.002, 0.05);
    return b;
}

// One mechanical "clack": a band-passed burst of noise over a short wooden knock.
Buffer Clack(uint32_t seed, double centre, double knock) {
    const double seconds = 0.06;
    Noise noise(seed);
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] = noise.Next() * std::exp(-At(i) / 0.004);
    }
    BandPass(b, centre, 2.5);
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] += 0.35 * std::sin(TwoPi * knock * At(i)) * std::exp(-At(i) / 0.012);
    }
    Fade(b, 0.0005, 0.01);
    return b;
}

Buffer Shutter() {
    Buffer b(Samples(0.24), 0.0);
    Mix(b, Clack(51, 3200, 900), 0);
    Mix(b, Clack(52, 2600, 700), Samples(0.09), 0.8);
    b.resize(Samples(0.24), 0.0);
    Fade(b, 0.0005, 0.02);
    return b;
}

Buffer Chirp() {
    Buffer b(Samples(0.32), 0.0);
    struct Note {
        double at, from, to;
    };
    for (const Note& n : {Note{0.0, 2000, 3300}, Note{0.1, 2100, 3400}, Note{0.2, 2400, 4000}}) {
        const double length = 0.07;
        Buffer note = Tone(
            length, [&n, length](double t) { return n.from + (n.to - n.from) * Ease(t / length); },
            [length](double t) { return std::sin(std::numbers::pi * t / length); },
            [](int k, double) { return k == 1 ? 1.0 : k == 2 ? 0.08 : 0.0; });
        Mix(b, note, Samples(n.at));
    }
    b.resize(Samples(0.32), 0.0);
    Fade(b, 0.002, 0.02);
    return b;
}

Buffer Talk() {
    struct Vowel {
        double f1, f2;
    };
    const Vowel vowels[] = {{730, 1090}, {530, 1840}, {300, 2200}, {570, 840}, {440, 1020}};
    Noise noise(61);
    Buffer b;
    size_t at = 0;
    for (int syllable = 0; syllable < 7; ++syllable) {
        const double length = noise.Between(0.07, 0.11);
        const double base = noise.Between(230, 330);
        const double glide = noise.Between(-40, 40);
        const Vowel v = vowels[static_cast<size_t>(noise.Between(0, 4.999))];
        Buffer s = Tone(
            length, [base, glide, length](double t) { return base + glide * t / length; },
            [length](double t) { return Ease(t / 0.012) * Ease((length - t) / 0.03); },
            [v](int k, double f) { return Formants(k * f, v.f1, v.f2) / k; });
        Mix(b, s, at);
        at += s.size() + Samples(noise.Between(0.015, 0.035));
    }
    Fade(b, 0.005, 0.02);
    return b;
}

// The barbers' "wheee" as they sail in: a bright "ee" rising, where the fall's cry sinks on an "ah".
Buffer Whee() {
    const double seconds = 0.55;
    Buffer b = Tone(
        seconds,
        [](double t) { return (320 + 260 * Ease(t / 0.45)) * (1 + 0.025 * std::sin(TwoPi * 9 * t) * Ease(t / 0.2)); },
        [](double t) { return Ease(t / 0.05) * (1 - 0.4 * Ease((t - 0.3) / 0.25)); },
        [](int k, double f) { return Formants(k * f, 320, 2300) / k; });
    Fade(b, 0.015, 0.12);
    return b;
}

// Feet on the face: a soft low thump with a little springy "boing" over it.
Buffer Land() {
    const double seconds = 0.32;
    Buffer b = Tone(
        seconds, [](double t) { return 150 - 90 * Ease(t / 0.08); }, [](double t) { return std::exp(-t / 0.05); },
        [](int k, double) { return k == 1   ? 1.0
                                   : k == 2 ? 0.3
                                            : 0.0; });
    Buffer boing = Tone(
        seconds - 0.03, [](double t) { return 420 * (1 + 0.12 * std::sin(TwoPi * 18 * t) * std::exp(-t / 0.1)); },
        [](double t) { return std::exp(-t / 0.07); }, [](int k, double) { return k == 1   ? 1.0
                                                                                 : k == 2 ? 0.12
                                                                                          : 0.0; });
    Mix(b, boing, Samples(0.03), 0.35);
    Noise noise(71);
    Buffer puff(Samples(0.06));
    for (size_t i = 0; i < puff.size(); ++i) {
        puff[i] = noise.Next() * std::exp(-At(i) / 0.012);
    }
    BandPass(puff, 700, 1.2);
    Mix(b, puff, 0, 0.8);
    b.resize(Samples(seconds), 0.0);
    Fade(b, 0.002, 0.06);
    return b;
}

// A hollow reed-like note: odd harmonics, softly falling off.
double Reed(int k, double) { return k % 2 == 1 ? 1.0 / (k * k * 0.6 + 0.4) : 0.12 / k; }

// The level lost: three notes stepping down, the last one sagging with a wobble.
Buffer Lose() {
    struct Note {
        double at, length, pitch, sag;
    };
    Buffer b;
    for (const Note& n : {Note{0.0, 0.2, 392.0, 0}, Note{0.2, 0.2, 329.63, 0}, Note{0.4, 0.48, 261.63, 24}}) {
        Buffer note = Tone(
            n.length,
            [&n](double t) {
                return (n.pitch - n.sag * Ease(t / n.length)) *
                       (1 + 0.02 * std::sin(TwoPi * 6 * t) * (n.sag > 0 ? 1 : 0));
            },
            [&n](double t) { return Ease(t / 0.015) * Ease((n.length - t) / 0.05); }, Reed);
        Mix(b, note, Samples(n.at));
    }
    Fade(b, 0.003, 0.1);
    return b;
}

// A small bell: a sine with a faint inharmonic partial that dies first.
Buffer Bell(double pitch, double seconds, double decay) {
    Buffer b(Samples(seconds), 0.0);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = At(i);
        b[i] = std::sin(TwoPi * pitch * t) * std::exp(-t / decay) +
               0.25 * std::sin(TwoPi * pitch * 2.76 * t) * std::exp(-t / (decay * 0.35)) +
               0.1 * std::sin(TwoPi * pitch * 2 * t) * std::exp(-t / (decay * 0.6));
    }
    Fade(b, 0.001, 0.02);
    return b;
}

// The last hair gone: a quick rising arpeggio, its top note ringing.
Buffer Win() {
    Buffer b;
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (size_t i = 0; i < 4; ++i) {
        const bool last = i == 3;
        Mix(b, Bell(notes[i], last ? 0.5 : 0.22, last ? 0.18 : 0.08), Samples(0.075 * static_cast<double>(i)),
            last ? 1.0 : 0.8);
    }
    Fade(b, 0.001, 0.06);
    return b;
}

// A perfume atomiser's "pssht": high, airy noise that swells and fades.
Buffer Spray() {
    const double seconds = 0.45;
    Noise noise(81);
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = At(i);
        b[i] = noise.Next() * Ease(t / 0.04) * (1 - Ease((t - 0.12) / 0.33));
    }
    BandPass(b, 5200, 0.9);
    Buffer air = b;
    BandPass(air, 2600, 1.5);
    Mix(b, air, 0, 0.5);
    Fade(b, 0.005, 0.05);
    return b;
}

// The monster pleased: a low contented "mmm" that opens into a rising "ha!".
Buffer Joy() {
    Buffer b = Tone(
        0.3, [](double t) { return 150 + 25 * Ease(t / 0.3); },
        [](double t) { return Ease(t / 0.04) * Ease((0.3 - t) / 0.05); },
        [](int k, double f) { return Formants(k * f, 250, 900) / (k * k); });
    Buffer ha = Tone(
        0.3, [](double t) { return 190 + 90 * Ease(t / 0.16) - 30 * Ease((t - 0.16) / 0.14); },
        [](double t) { return Ease(t / 0.02) * std::exp(-t / 0.14); },
        [](int k, double f) { return Formants(k * f, 800, 1250) / k; });
    Mix(b, ha, Samples(0.31), 1.1);
    Fade(b, 0.005, 0.06);
    return b;
}

// The end of the count-up: a run of coin pings climbing, then a shimmer that rings out.
Buffer CoinsTotal() {
    Buffer b;
    const double run[] = {1046.5, 1174.66, 1318.51, 1567.98, 2093.0};
    for (size_t i = 0; i < 5; ++i) {
        Mix(b, Bell(run[i], 0.16, 0.05), Samples(0.05 * static_cast<double>(i)), 0.7);
    }
    Mix(b, Bell(2637.02, 0.55, 0.2), Samples(0.26), 0.6);
    Mix(b, Bell(1975.53, 0.5, 0.22), Samples(0.28), 0.5);
    Fade(b, 0.001, 0.08);
    return b;
}

std::vector<int16_t> ToPcm(const Buffer& b) {
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        out[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767));
    }
    return out;
}

// Every one-shot is mixed to the same loudness, so none drowns another whatever its shape; the
// shaving noise sits a little under them, since it runs on for as long as the barbers cut.
constexpr double OneShot = -18;   // dBFS RMS over the clip's active part
constexpr double Shaving = -20;
constexpr double Ceiling = -1;    // dBFS: the loudest sample any clip may reach

struct Clip {
    const char* file;
    Buffer (*make)();
    double loudness;
};

const Clip Clips[] = {
    {"click.wav", Click, OneShot},
    {"blip.wav", Blip, OneShot},
    {"shave_start.wav", ShaveStart, Shaving},
    {"shave_loop.wav", ShaveLoop, Shaving},
    {"shave_end.wav", ShaveEnd, Shaving},
    {"cry.wav", Cry, OneShot},
    {"coin.wav", Coin, OneShot},
    {"shutter.wav", Shutter, OneShot},
    {"chirp.wav", Chirp, OneShot},
    {"talk.wav", Talk, OneShot},
    {"whee.wav", Whee, OneShot},
    {"land.wav", Land, OneShot},
    {"lose.wav", Lose, OneShot},
    {"win.wav", Win, OneShot},
    {"spray.wav", Spray, OneShot},
    {"joy.wav", Joy, OneShot},
    {"coins_total.wav", CoinsTotal, OneShot},
};

// How far under its loudness a clip may come out when its peaks would otherwise pass the ceiling.
constexpr double Leeway = 3;

// Scales `b` so its active part has the RMS `db`, or as near under it as the ceiling lets its loudest
// sample go; false when that is more than the leeway under.
bool Level(Buffer& b, double db) {
    const Platform::Loudness now = Platform::MeasureLoudness(b, Rate);
    if (!std::isfinite(now.rmsDb)) {
        return false;
    }
    const double gainDb = std::min(db - now.rmsDb, Ceiling - now.peakDb);
    const double gain = std::pow(10.0, gainDb / 20);
    for (double& s : b) {
        s *= gain;
    }
    return now.rmsDb + gainDb >= db - Leeway;
}

std::vector<double> FromPcm(const std::vector<int16_t>& pcm) {
    std::vector<double> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        out[i] = pcm[i] / 32768.0;
    }
    return out;
}

void PrintHeader() { std::printf("%-16s %8s %7s %10s %11s\n", "clip", "bytes", "seconds", "RMS dBFS", "peak dBFS"); }

void PrintRow(const std::string& name, size_t bytes, const std::vector<double>& samples) {
    const Platform::Loudness l = Platform::MeasureLoudness(samples, Rate);
    std::printf("%-16s %8zu %7.3f %10.1f %11.1f\n", name.c_str(), bytes, static_cast<double>(samples.size()) / Rate,
                l.rmsDb, l.peakDb);
}

// --measure FILE...: the same table for WAV files already written.
int Measure(const std::vector<std::string>& files) {
    PrintHeader();
    int code = 0;
    for (const auto& name : files) {
        std::ifstream in(name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto clip = !in.good() && bytes.empty() ? Platform::Result<Platform::AudioClip>(Platform::Failure{"cannot read it"})
                                                      : Platform::ParseWav(bytes);
        if (!clip) {
            std::cerr << "quillmere_synth: " << name << ": " << clip.Error() << "\n";
            code = 1;
            continue;
        }
        PrintRow(fs::path(name).filename().string(), bytes.size(), Platform::MonoSamples(*clip));
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--measure") {
        return Measure({args.begin() + 1, args.end()});
    }
    if (args.size() != 1 || args[0] == "--help" || args[0] == "--measure") {
        std::cerr << "usage: quillmere_synth OUTDIR\n  writes the game's sound clips (WAV) into OUTDIR and prints their loudness\n"
                     "       quillmere_synth --measure FILE...\n  prints the loudness of WAV files\n";
        return args.size() == 1 && args[0] == "--help" ? 0 : 2;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::cerr << "quillmere_synth: cannot make " << out << ": " << ec.message() << "\n";
        return 1;
    }
    PrintHeader();
    for (const Clip& clip : Clips) {
        Buffer b = clip.make();
        if (!Level(b, clip.loudness)) {
            std::cerr << "quillmere_synth: " << clip.file << " cannot reach " << clip.loudness - Leeway
                      << " dBFS RMS under the " << Ceiling << " dBFS ceiling (its peaks stand too far above its body)\n";
            return 1;
        }
        const auto pcm = ToPcm(b);
        const auto bytes = Platform::EncodeWav16(pcm, Rate);
        const fs::path file = out / clip.file;
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.close();
        if (!f) {
            std::cerr << "quillmere_synth: cannot write " << file << "\n";
            return 1;
        }
        PrintRow(clip.file, bytes.size(), FromPcm(pcm));
    }
    return 0;
}
