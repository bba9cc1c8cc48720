#pragma once

#include "platform/core/Result.h"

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

// What a clip may be: beyond these the mixer's conversion to the device's rate asks for memory out of
// all proportion (a 1 Hz clip) or the clip is no sound effect a player waits through.
inline constexpr int MinClipRate = 8000;
inline constexpr int MaxClipRate = 192000;
inline constexpr int MaxClipChannels = 2;
inline constexpr int MaxClipSeconds = 60;

// Reads a RIFF/WAVE file held in memory (the clip's path is the caller's to set), or says why the
// bytes are not a PCM WAVE file of 8 or 16 bits within the limits above.
Result<AudioClip> ParseWav(std::span<const uint8_t> bytes);

// A 16-bit PCM WAVE file of interleaved `samples`; what ParseWav reads back.
std::vector<uint8_t> EncodeWav16(std::span<const int16_t> samples, int sampleRate, int channels = 1);

} // namespace Platform
