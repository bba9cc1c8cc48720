#pragma once

#include "platform/scene/AssetDatabase.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform {

// A sound file under assets/, decoded once: uncompressed PCM as the file holds it, so a backend can
// hand the bytes to its mixer without converting.
struct AudioClip {
    std::string path;          // under assets/, "sounds/click.wav"
    int sampleRate = 0;        // frames per second
    int channels = 0;          // interleaved in `pcm`
    int bitsPerSample = 0;     // 8 (unsigned) or 16 (signed, little endian)
    std::vector<uint8_t> pcm;  // the data chunk

    size_t FrameCount() const;
    // Seconds of sound.
    float Length() const;
};

template <>
struct AssetTraits<AudioClip> {
    static constexpr const char* Name = "audio clip";
};

// Reads a RIFF/WAVE file held in memory into `out` (its path is left alone). Returns why the bytes
// are not a PCM WAVE file of 8 or 16 bits, or empty when they are.
std::string ParseWav(std::span<const uint8_t> bytes, AudioClip& out);

// A 16-bit PCM WAVE file of interleaved `samples`; what ParseWav reads back.
std::vector<uint8_t> EncodeWav16(std::span<const int16_t> samples, int sampleRate, int channels = 1);

} // namespace Platform
