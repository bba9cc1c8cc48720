/*
 * Builds WAV files in memory, runs them through the parser and the asset database, and then
 * measures the shipped sounds. Wav::Build turns a description into bytes; GoodCases and BadCases
 * pass these to ParseWav in parameterised tests, which compare the clip or the exact error text.
 * ClipAssets writes the same kind of bytes to a temporary folder, so a ParseWav reason can be
 * followed into the messages that name the file and the scene field. The last test works on the
 * real assets instead.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneFile.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace Platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, whatever the host's byte order. Bits above the sixteenth are dropped: 0xFFFE is
// written as FE FF.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A WAVE file put together field by field, so each test can break exactly one thing.
struct Wav {
    const char* riff = "RIFF";
    const char* wave = "WAVE";
    uint16_t format = 1;
    uint16_t subFormat = 0; // non-zero: a WAVE_FORMAT_EXTENSIBLE header carrying this sub-format
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int blockAlign = -1; // -1: the right one
    // Sets both the size the chunk declares and the bytes it holds, so the two still agree when it
    // is short. Ignored when subFormat is set.
    uint32_t formatSize = 16;
    bool withFormat = true;
    bool withData = true;
    bool dataFirst = false;
    bool oddChunkBefore = false; // a chunk of odd size (padded) before the format
    Bytes pcm = Bytes(160, 0x11);
    int64_t dataClaim = -1; // -1: the true size

    Bytes Build() const {
        Bytes fmtChunk;
        PutTag(fmtChunk, "fmt ");
        const bool extensible = subFormat != 0;
        const uint32_t size = extensible ? 40 : formatSize;
        Put32(fmtChunk, size);
        Bytes body;
        Put16(body, extensible ? 0xFFFE : format);
        Put16(body, channels);
        Put32(body, rate);
        // Mono 16-bit gives 1 * 16 / 8 = 2 bytes a frame. An override also goes into the byte rate
        // below, so those two fields stay consistent.
        const uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : static_cast<uint16_t>(channels * bits / 8);
        Put32(body, rate * align);
        Put16(body, align);
        Put16(body, bits);
        if (extensible) {
            // The extension's size: 22 bytes of valid bits, speaker mask and a 16-byte sub-format
            // that begins with the tag. The body has 26 bytes after the tag, and the resize zeroes
            // the rest.
            Put16(body, 22);
            Put16(body, bits);
            Put32(body, 0);
            Put16(body, subFormat);
            body.resize(40, 0);
        }
        // The plain fields come to 16 bytes, so a formatSize of 12 cuts off the block size and the
        // bits. An extensible body already has its 40 bytes and is left alone.
        body.resize(size, 0);
        fmtChunk.insert(fmtChunk.end(), body.begin(), body.end());

        Bytes dataChunk;
        PutTag(dataChunk, "data");
        // A claim changes the size field alone; the payload is still written whole, so 1000 over
        // 160 bytes points past the end of the file.
        Put32(dataChunk, dataClaim >= 0 ? static_cast<uint32_t>(dataClaim) : static_cast<uint32_t>(pcm.size()));
        dataChunk.insert(dataChunk.end(), pcm.begin(), pcm.end());

        Bytes out;
        PutTag(out, riff);
        Put32(out, 0); // filled below
        PutTag(out, wave);
        if (oddChunkBefore) {
            PutTag(out, "LIST");
            // The size counts the three letters but not the pad byte. A reader that skips only 3
            // bytes lands on the pad instead of the next tag.
            Put32(out, 3);
            out.insert(out.end(), {'a', 'b', 'c', 0});
        }
        if (dataFirst && withData) {
            out.insert(out.end(), dataChunk.begin(), dataChunk.end());
        }
        if (withFormat) {
            out.insert(out.end(), fmtChunk.begin(), fmtChunk.end());
        }
        if (!dataFirst && withData) {
            out.insert(out.end(), dataChunk.begin(), dataChunk.end());
        }
        // Leaves out the RIFF tag and the size field itself: the default file is 12 + 24 + 168 =
        // 204 bytes, so 196 is stored, low byte first.
        const auto riffSize = static_cast<uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i) {
            out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>((riffSize >> (8 * i)) & 0xFF);
        }
        return out;
    }
};

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct GoodCase {
    const char* name;
    Wav wav;
    int channels;
    int rate;
    int bits;
    float seconds;
};
[[maybe_unused]] void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

// Makes a payload of whole frames: 11025 stereo 16-bit frames take 11025 * 2 * 16 / 8 = 44100
// bytes. Neighbouring bytes differ by 7, modulo 256, so data read a byte too early or late
// compares unequal.
Wav Good(uint16_t channels, uint32_t rate, uint16_t bits, size_t frames) {
    Wav w;
    w.channels = channels;
    w.rate = rate;
    w.bits = bits;
    w.pcm.resize(frames * channels * bits / 8);
    for (size_t i = 0; i < w.pcm.size(); ++i) {
        w.pcm[i] = static_cast<uint8_t>(i * 7);
    }
    return w;
}

// The expected values are written out beside each file, not read back from Wav. Two rows sit
// exactly on a limit: 192000 Hz, and 480000 frames at 8000 Hz, which last 60 s.
std::vector<GoodCase> GoodCases() {
    Wav extensible = Good(1, 44100, 16, 4410);
    extensible.subFormat = 1;
    Wav padded = Good(1, 8000, 8, 801);
    padded.oddChunkBefore = true;
    return {
        {"Mono8Bit", Good(1, 8000, 8, 800), 1, 8000, 8, 0.1f},
        {"Stereo16Bit", Good(2, 22050, 16, 11025), 2, 22050, 16, 0.5f},
        {"ExtensiblePcm", extensible, 1, 44100, 16, 0.1f},
        {"AfterAnOddSizedChunk", padded, 1, 8000, 8, 801.0f / 8000},
        {"TheTopRate", Good(2, 192000, 16, 1920), 2, 192000, 16, 0.01f},
        {"AWholeMinute", Good(1, 8000, 8, 8000 * 60), 1, 8000, 8, 60.0f},
    };
}

class GoodWav : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodWav, KeepsTheFormatAndTheBytes) {
    const GoodCase& c = GetParam();
    const auto read = ParseWav(c.wav.Build());
    ASSERT_TRUE(read.Ok()) << read.Error();
    const AudioClip& clip = *read;
    EXPECT_EQ(clip.channels, c.channels);
    EXPECT_EQ(clip.sampleRate, c.rate);
    EXPECT_EQ(clip.bitsPerSample, c.bits);
    EXPECT_EQ(clip.pcm, c.wav.pcm);
    EXPECT_FLOAT_EQ(clip.Length(), c.seconds);
    EXPECT_EQ(clip.path, "");
}

// The case name becomes part of the test name, so it must be unique in its list and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AudioClip, GoodWav, ::testing::ValuesIn(GoodCases()),
                         [](const auto& row) { return std::string(row.param.name); });

struct BadCase {
    const char* name;
    Bytes bytes;
    const char* reason;
};
[[maybe_unused]] void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadCase> BadCases() {
    auto with = [](auto change) {
        Wav w;
        change(w);
        return w.Build();
    };
    // 30 bytes hold the 12-byte file header, the 8-byte chunk header and only 10 of the 16 format
    // bytes declared.
    Bytes truncated = Wav{}.Build();
    truncated.resize(30);
    // Payloads are resized where the changed field would otherwise split a frame as well: 162
    // bytes are 54 whole frames of 24-bit mono, or 27 of three 16-bit channels. 161 bytes leave
    // one over after 80 frames. 480001 frames at 8000 Hz pass the limit by one, though the message
    // rounds to 60.0 s. ExtensibleFloat must report the 3 from the sub-format, not the 0xFFFE in
    // the tag field.
    return {
        {"Empty", {}, "not a RIFF file"},
        {"NotRiff", with([](Wav& w) { w.riff = "RIFX"; }), "not a RIFF file"},
        {"NotWave", with([](Wav& w) { w.wave = "AVI "; }), "a RIFF file but not WAVE"},
        {"Float", with([](Wav& w) { w.format = 3; }), "not PCM (format tag 3)"},
        {"ExtensibleFloat", with([](Wav& w) { w.subFormat = 3; }), "not PCM (format tag 3)"},
        {"TwentyFourBit", with([](Wav& w) { w.bits = 24; w.pcm.resize(162); }), "24-bit samples (8 or 16 expected)"},
        {"NoChannels", with([](Wav& w) { w.channels = 0; }), "no channels"},
        {"NoRate", with([](Wav& w) { w.rate = 0; }), "a sample rate of 0 Hz (8000 to 192000 expected)"},
        {"OneHertz", with([](Wav& w) { w.rate = 1; }), "a sample rate of 1 Hz (8000 to 192000 expected)"},
        {"JustBelowTheRates", with([](Wav& w) { w.rate = 7999; }), "a sample rate of 7999 Hz (8000 to 192000 expected)"},
        {"AboveTheRates", with([](Wav& w) { w.rate = 384000; }), "a sample rate of 384000 Hz (8000 to 192000 expected)"},
        {"ThreeChannels", with([](Wav& w) { w.channels = 3; w.pcm.resize(162); }), "3 channels (1 or 2 expected)"},
        {"LongerThanAMinute", with([](Wav& w) { w.bits = 8; w.pcm.assign(8000 * 60 + 1, 0x80); }),
         "60.0 s of sound (at most 60 s expected)"},
        {"WrongBlockSize", with([](Wav& w) { w.blockAlign = 4; }), "a block size of 4 for 1 channels of 16 bits"},
        {"ShortFormat", with([](Wav& w) { w.formatSize = 12; }), "the format chunk is cut short"},
        {"CutInsideTheFormat", truncated, "the format chunk is cut short"},
        {"DataPastTheEnd", with([](Wav& w) { w.dataClaim = 1000; }), "the data chunk claims 1000 bytes but only 160 follow"},
        {"DataBeforeFormat", with([](Wav& w) { w.dataFirst = true; }), "the data chunk comes before the format chunk"},
        {"HalfAFrame", with([](Wav& w) { w.pcm.resize(161); }), "the data ends inside a sample frame"},
        {"NoData", with([](Wav& w) { w.withData = false; }), "no data chunk"},
        {"NoFormat", with([](Wav& w) { w.withFormat = false; w.withData = false; }), "no format chunk"},
    };
}

class BadWav : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadWav, IsRejectedWithTheReason) {
    const BadCase& c = GetParam();
    const auto read = ParseWav(c.bytes);
    ASSERT_FALSE(read.Ok());
    EXPECT_EQ(read.Error(), c.reason);
}

INSTANTIATE_TEST_SUITE_P(AudioClip, BadWav, ::testing::ValuesIn(BadCases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(AudioClip, EncodedSamplesReadBackAsLittleEndianPcm) {
    // 258 is 0x0102 and must come out as 02 01, which would expose swapped bytes; the extremes
    // check the sign. Six interleaved samples in two channels make three frames.
    const std::vector<int16_t> samples{0, 1, -1, 32767, -32768, 258};
    const auto read = ParseWav(EncodeWav16(samples, 11025, 2));
    ASSERT_TRUE(read.Ok()) << read.Error();
    const AudioClip& clip = *read;
    EXPECT_EQ(clip.sampleRate, 11025);
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.FrameCount(), 3u);
    EXPECT_EQ(clip.pcm, (Bytes{0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x02, 0x01}));
}

// A folder of assets with clips good and bad, and a scene that names one.
class ClipAssets : public ::testing::Test {
protected:
    ClipAssets() {
        _assets.Write("project.json", R"({"scenes": ["scenes/Speaker.json"]})");
        _assets.Write("sounds/tone.wav", AsText(Good(1, 8000, 16, 2000).Build()));
        Wav floating;
        floating.format = 3;
        _assets.Write("sounds/float.wav", AsText(floating.Build()));
        _assets.Write("sounds/tone.txt", "not a clip");
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        _world = std::make_unique<Testing::TestWorld>(options);
    }
    AssetDatabase& Assets() { return _world->Runtime().Assets(); }

    // Declared before _world so that it is destroyed after it; the folder object outlives the
    // runtime that reads from it.
    Testing::TempDir _assets{"quillmere-audio"};
    std::unique_ptr<Testing::TestWorld> _world;
};

TEST_F(ClipAssets, LoadOnceAndAreNamedByTheirPathUnderAssets) {
    const AudioClip* clip = Assets().Get<AudioClip>("sounds/tone.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->path, "sounds/tone.wav");
    EXPECT_FLOAT_EQ(clip->Length(), 0.25f);
    // Expects the same pointer, not just an equal clip: another spelling of the path must reach
    // the clip already loaded.
    EXPECT_EQ(Assets().Get<AudioClip>("sounds/../sounds/tone.wav"), clip);
}

TEST_F(ClipAssets, BrokenOrForeignFilesAreRejectedByName) {
    EXPECT_EQ(Assets().Check<AudioClip>("sounds/tone.wav"), "");
    EXPECT_EQ(Assets().Check<AudioClip>("sounds/float.wav"), "asset 'sounds/float.wav': not PCM (format tag 3)");
    EXPECT_EQ(Assets().Check<AudioClip>("sounds/tone.txt"), "asset 'sounds/tone.txt' is not a audio clip (expected .wav)");
    EXPECT_THROW(Assets().Get<AudioClip>("sounds/float.wav"), AssetError);
}

TEST_F(ClipAssets, AClipAtARateNoMixerTakesIsRejectedByName) {
    // Two frames at 1 Hz last 2 s, well inside the minute, so only the rate is out of range. The
    // file is written after the world exists and must still be found.
    Wav slow = Good(1, 1, 16, 2);
    _assets.Write("sounds/slow.wav", AsText(slow.Build()));
    EXPECT_EQ(Assets().Check<AudioClip>("sounds/slow.wav"),
              "asset 'sounds/slow.wav': a sample rate of 1 Hz (8000 to 192000 expected)");
    EXPECT_THROW(Assets().Get<AudioClip>("sounds/slow.wav"), AssetError);
}

TEST_F(ClipAssets, ASceneNamingABrokenClipIsRejectedAtTheField) {
    const std::string text = R"({"objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "_clip": "sounds/float.wav"}]}]})";
    // FAIL leaves the test if parsing returns normally. Only SceneLoadError is caught, so an
    // exception of another type fails the test too.
    try {
        ParseSceneDocument(Assets(), "scenes/Speaker.json", text, SceneFileKind::Scene);
        FAIL() << "a broken clip was accepted";
    } catch (const SceneLoadError& e) {
        ASSERT_EQ(e.Problems().size(), 1u);
        const std::string& p = e.Problems()[0];
        for (const char* piece : {"scenes/Speaker.json", "Speaker", "_clip", "not PCM (format tag 3)"}) {
            EXPECT_NE(p.find(piece), std::string::npos) << piece << " missing from: " << p;
        }
    }
}

// What quillmere_synth wrote into assets/sounds: every clip the game names, small, and clean at its
// ends (a one-shot fades to silence; the loop's end runs into its start).
TEST(ShippedClips, AreSmallMonoClipsThatStartAndEndQuietly) {
    Testing::TestWorld w;
    // Compared as a whole set, so a clip added to the folder but not listed here fails just as a
    // missing one does.
    const std::set<std::string> expected{"blip.wav",      "chirp.wav",      "click.wav",       "coin.wav",
                                         "coins_total.wav", "cry.wav",      "joy.wav",         "land.wav",
                                         "lose.wav",      "shave_end.wav",  "shave_loop.wav",  "shave_start.wav",
                                         "shutter.wav",   "spray.wav",      "talk.wav",        "whee.wav",
                                         "win.wav"};
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLMERE_SOURCE_ASSETS) / "sounds")) {
        if (entry.path().extension() == ".wav") { // the folder also keeps its README
            found.insert(entry.path().filename().string());
        }
    }
    EXPECT_EQ(found, expected);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const AudioClip* clip = w.Runtime().Assets().Get<AudioClip>("sounds/" + name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_EQ(clip->bitsPerSample, 16);
        std::vector<int> s(clip->FrameCount());
        for (size_t i = 0; i < s.size(); ++i) {
            // Relies on the mono 16-bit layout expected above: frame i lies at bytes 2i and 2i +
            // 1, low byte first. The cast restores the sign, so bytes 00 80 give 32768 and then
            // -32768.
            s[i] = static_cast<int16_t>(clip->pcm[2 * i] | (clip->pcm[2 * i + 1] << 8));
        }
        ASSERT_GT(s.size(), 2u);
        int peak = 0;
        int largestStep = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(s[i]));
            if (i > 0) {
                largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
            }
        }
        EXPECT_GT(peak, 3000) << "too quiet to hear";
        EXPECT_LT(peak, 32000) << "clipped";
        if (name == "shave_loop.wav") {
            EXPECT_NEAR(clip->Length(), 0.5f, 0.1f);
            // On repeat the last sample is followed by the first, so that step may be no larger
            // than the largest one already inside the clip.
            EXPECT_LE(std::abs(s.back() - s.front()), largestStep);
        } else {
            EXPECT_LT(clip->Length(), 1.0f);
            EXPECT_LT(std::abs(s.front()), 300);
            EXPECT_LT(std::abs(s.back()), 300);
        }
    }
}

} // namespace
