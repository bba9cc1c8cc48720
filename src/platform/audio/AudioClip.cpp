#include "platform/audio/AudioClip.h"

#include <fmt/format.h>

#include <cstring>

namespace Platform {

size_t AudioClip::FrameCount() const {
    const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bitsPerSample / 8);
    return frameBytes == 0 ? 0 : pcm.size() / frameBytes;
}

float AudioClip::Length() const {
    return sampleRate <= 0 ? 0.0f : static_cast<float>(static_cast<double>(FrameCount()) / sampleRate);
}

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;

// Writes little-endian fields into a buffer sized up front (no growing inserts).
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : _out(out) {}
    void U16(uint32_t v) {
        _out[_at++] = static_cast<uint8_t>(v & 0xFF);
        _out[_at++] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Tag(const char* tag) {
        for (int i = 0; i < 4; ++i) {
            _out[_at++] = static_cast<uint8_t>(tag[i]);
        }
    }

private:
    std::vector<uint8_t>& _out;
    size_t _at = 0;
};

} // namespace

Result<AudioClip> ParseWav(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || !Tag(bytes.data(), "RIFF")) {
        return Failure{"not a RIFF file"};
    }
    if (!Tag(bytes.data() + 8, "WAVE")) {
        return Failure{"a RIFF file but not WAVE"};
    }
    bool haveFormat = false;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    // RIFF sizes are often wrong in the wild; the bytes actually there decide.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = U32(chunk + 4);
        const size_t body = at + 8;
        if (Tag(chunk, "fmt ")) {
            if (size < 16 || body + size > bytes.size()) {
                return Failure{"the format chunk is cut short"};
            }
            const uint8_t* f = bytes.data() + body;
            uint16_t format = U16(f);
            if (format == FormatExtensible && size >= 26) {
                format = U16(f + 24); // the first two bytes of the sub-format's GUID
            }
            if (format != FormatPcm) {
                return Failure{fmt::format("not PCM (format tag {})", format)};
            }
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (channels == 0) {
                return Failure{"no channels"};
            }
            if (channels > MaxClipChannels) {
                return Failure{fmt::format("{} channels (1 or {} expected)", channels, MaxClipChannels)};
            }
            if (rate < MinClipRate || rate > MaxClipRate) {
                return Failure{fmt::format("a sample rate of {} Hz ({} to {} expected)", rate, MinClipRate, MaxClipRate)};
            }
            if (bits != 8 && bits != 16) {
                return Failure{fmt::format("{}-bit samples (8 or 16 expected)", bits)};
            }
            if (blockAlign != channels * (bits / 8)) {
                return Failure{fmt::format("a block size of {} for {} channels of {} bits", blockAlign, channels, bits)};
            }
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            if (!haveFormat) {
                return Failure{"the data chunk comes before the format chunk"};
            }
            if (body + size > bytes.size()) {
                return Failure{fmt::format("the data chunk claims {} bytes but only {} follow", size, bytes.size() - body)};
            }
            if (size % blockAlign != 0) {
                return Failure{"the data ends inside a sample frame"};
            }
            if (size / blockAlign > static_cast<size_t>(rate) * MaxClipSeconds) {
                return Failure{fmt::format("{:.1f} s of sound (at most {} s expected)",
                                   static_cast<double>(size / blockAlign) / rate, MaxClipSeconds)};
            }
            AudioClip clip;
            clip.channels = channels;
            clip.sampleRate = static_cast<int>(rate);
            clip.bitsPerSample = bits;
            clip.pcm.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                            bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
            return clip;
        }
        at = body + size + (size & 1); // chunks are padded to an even size
    }
    return Failure{haveFormat ? "no data chunk" : "no format chunk"};
}

std::vector<uint8_t> EncodeWav16(std::span<const int16_t> samples, int sampleRate, int channels) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const auto rate = static_cast<uint32_t>(sampleRate);
    const auto ch = static_cast<uint32_t>(channels);
    std::vector<uint8_t> out(44 + dataBytes);
    Writer w(out);
    w.Tag("RIFF");
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(FormatPcm);
    w.U16(ch);
    w.U32(rate);
    w.U32(rate * ch * 2);
    w.U16(ch * 2);
    w.U16(16);
    w.Tag("data");
    w.U32(dataBytes);
    for (int16_t s : samples) {
        w.U16(static_cast<uint16_t>(s));
    }
    return out;
}

} // namespace Platform
