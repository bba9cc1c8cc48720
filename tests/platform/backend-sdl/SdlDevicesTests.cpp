/*
 * Runs the SDL sound backend against SDL_mixer and reads the result back through the mixer's own
 * queries. The fixture tests drive a device directly by numeric source id. The later ones go
 * through an engine, where a device is installed either in one call or by an opening that finishes
 * on a later frame. The environment variable SDL_AUDIODRIVER picks the outcome and must be set
 * before anything opens audio: "dummy" opens, while "nosuchdriver" fails and leaves the recording
 * device in place. SDL's audio state is process-wide, so tests check that the subsystem is down
 * again once their device is gone.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/SdlAudioDevice.h"
#include "platform/backend-sdl/SdlDevices.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/haptics/Haptics.h"

#include "support/Env.h"
#include "support/TestWorld.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Platform;
using Platform::Sdl::SdlAudioDevice;

namespace {

// A 16-bit clip of `frames` frames holding a ramp, so converted bytes can be told apart.
AudioClip Ramp(int frames, int rate, int channels) {
    // One entry per sample, not per frame: channels are interleaved, so stereo frame f sits at
    // entries 2f and 2f + 1.
    std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Entry 0 is -3000, entry 1 is -2993, and so on. From entry 5110 the value passes 32767
        // and wraps, so long clips hold a sawtooth; the 1000-sample mono clip ends at 3993 and
        // never repeats a value.
        samples[i] = static_cast<int16_t>(i * 7 - 3000);
    }
    // Encoding and parsing back gives the clip the fields and byte layout the WAV reader produces,
    // rather than a hand-filled imitation.
    auto read = ParseWav(EncodeWav16(samples, rate, channels));
    EXPECT_TRUE(read.Ok());
    AudioClip clip = read ? std::move(read).Value() : AudioClip{};
    // Every ramp carries this path, and the recording device's start count is looked up by it.
    clip.path = "sounds/ramp.wav";
    return clip;
}

// Waits, in bounded steps, until `done` holds; false when it never did.
template <class F> bool WaitFor(F done, int limitMs = 10000) {
    // The limit counts requested delay, not measured time: 10000 ms in steps of 5 is at most 2000
    // polls, and a slow machine may take longer in all.
    for (int waited = 0; waited < limitMs; waited += 5) {
        if (done()) {
            return true;
        }
        SDL_Delay(5);
    }
    // One last look after the final delay, so a condition that came true during it still counts.
    return done();
}

// A looping source of `clip` on a new object of the world's scene.
AudioSource& LoopingSpeaker(Testing::TestWorld& world, const AudioClip& clip) {
    auto& source = world.Scene().CreateObject("Speaker").AddComponent<AudioSource>();
    // The clip goes in by address, so callers pass a named clip that is still there when the
    // returned source plays; a temporary would already be gone.
    source.SetClip(&clip);
    source.SetLoop(true);
    return source;
}

// Log lines starting with `prefix`.
int LinesStartingWith(const LogCapture& log, const std::string& prefix) {
    // A short prefix such as "[Audio]" counts every line of that tag, a longer one a single
    // message. Equal counts for both show that the tag logged nothing else.
    int count = 0;
    for (const LogLine& line : log.Lines()) {
        count += line.text.starts_with(prefix) ? 1 : 0;
    }
    return count;
}

// The dummy driver mixes with no sound card, so these run anywhere.
class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the open, because SDL reads the variable when its audio subsystem starts.
        _driver.emplace("SDL_AUDIODRIVER", "dummy");
        std::string why;
        _device = SdlAudioDevice::Open(why);
        // A fatal failure here skips the test body but not TearDown, which copes with a null
        // device.
        ASSERT_NE(_device, nullptr) << why;
        // SDL_mixer marks a channel paused by the tick it was paused at, so tick 0 reads as unpaused.
        ASSERT_TRUE(WaitFor([] { return SDL_GetTicks64() > 0; }));
    }
    void TearDown() override {
        // The device closes while the driver override is still in force; the check below then
        // proves that closing it also shut the audio subsystem, so the next test starts from
        // nothing.
        _device.reset();
        _driver.reset();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    std::optional<Testing::ScopedEnv> _driver;
    std::unique_ptr<SdlAudioDevice> _device;
};

TEST_F(SdlAudio, PlaysASourceOnItsOwnChannelAndStopsIt) {
    const AudioClip clip = Ramp(44100, 44100, 2); // a second: still playing when checked
    // The arguments are the source id, a name, the clip, whether to loop, and the volume from 0 to
    // 1.
    _device->Play(1, "A", clip, false, 1);
    _device->Play(2, "B", clip, false, 0.5f);
    const int a = _device->ChannelOf(1);
    const int b = _device->ChannelOf(2);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(Mix_Playing(a), 1);
    EXPECT_EQ(Mix_Playing(b), 1);
    // A volume of -1 only queries. MIX_MAX_VOLUME is 128, so the 0.5 passed for source 2 reads
    // back as 64.
    EXPECT_EQ(Mix_Volume(a, -1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_Volume(b, -1), MIX_MAX_VOLUME / 2);

    _device->Stop(1);
    EXPECT_EQ(Mix_Playing(a), 0);
    EXPECT_EQ(Mix_Playing(b), 1);
    _device->Stop(2);
    EXPECT_EQ(Mix_Playing(b), 0);
    _device->Stop(3); // never played: nothing happens
    // Channel -1 asks for the number of playing channels over the whole mixer, so this also
    // catches a sound started on some other channel.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudio, PlayingAgainReplacesTheSourcesSound) {
    const AudioClip clip = Ramp(44100, 44100, 2);
    _device->Play(1, "A", clip, false, 1);
    _device->Play(1, "A", clip, true, 0.25f);
    // A count of 1 rules out the first sound still running on a channel the device no longer
    // tracks. The volume of 32 is 128 * 0.25, so the second call's settings are the ones in force.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_Volume(_device->ChannelOf(1), -1), 32);
}

TEST_F(SdlAudio, ALoopOutlastsAOneShotOfTheSameClip) {
    const AudioClip clip = Ramp(2205, 44100, 2); // 50 ms
    // The loop starts first, so by the time the one-shot has run out the loop has been through its
    // clip as well and must have started over.
    _device->Play(1, "Loop", clip, true, 1);
    _device->Play(2, "Once", clip, false, 1);
    const int loop = _device->ChannelOf(1);
    const int once = _device->ChannelOf(2);
    // The one-shot ending shows the mixer got past the clip's length.
    ASSERT_TRUE(WaitFor([&] { return Mix_Playing(once) == 0; }));
    EXPECT_EQ(Mix_Playing(loop), 1);
    _device->Stop(1);
    EXPECT_EQ(Mix_Playing(loop), 0);
}

TEST_F(SdlAudio, AnEndedChannelIsReusedAndChannelsGrowOnDemand) {
    // 441 frames at 44100 Hz last 10 ms, so the channel frees itself quickly.
    const AudioClip shortClip = Ramp(441, 44100, 2);
    const AudioClip longClip = Ramp(44100, 44100, 2);
    _device->Play(1, "Short", shortClip, false, 1);
    const int first = _device->ChannelOf(1);
    ASSERT_TRUE(WaitFor([&] { return Mix_Playing(first) == 0; }));
    _device->Play(2, "Next", longClip, false, 1);
    EXPECT_EQ(_device->ChannelOf(2), first);
    // The old source must lose its claim on the channel; otherwise stopping source 1 would cut off
    // source 2.
    EXPECT_EQ(_device->ChannelOf(1), -1);

    // Passing -1 reads the number of channels without changing it.
    const int before = Mix_AllocateChannels(-1);
    // Starts four more loops than there are channels. If there were 8, ids 3 to 14 would add 12
    // loops, and with source 2 still sounding 13 would play. Source 2 is a one-second one-shot, so
    // the final count relies on this loop finishing well within that time.
    for (uint64_t source = 3; source < 3 + static_cast<uint64_t>(before) + 4; ++source) {
        _device->Play(source, "Many", longClip, true, 1);
    }
    EXPECT_GT(Mix_AllocateChannels(-1), before);
    EXPECT_EQ(Mix_Playing(-1), before + 5);
}

TEST_F(SdlAudio, PauseAndResumeHoldEveryChannel) {
    const AudioClip clip = Ramp(4410, 44100, 2);
    _device->Play(1, "A", clip, true, 1);
    const int a = _device->ChannelOf(1);
    _device->PauseAll();
    EXPECT_EQ(Mix_Paused(a), 1);
    // Started while held: waits for the resume too.
    _device->Play(2, "B", clip, true, 1);
    const int b = _device->ChannelOf(2);
    EXPECT_EQ(Mix_Paused(b), 1);
    // SDL_mixer counts a paused channel as playing, so this tells a sound that is started and held
    // from one that never started.
    EXPECT_EQ(Mix_Playing(b), 1);
    _device->ResumeAll();
    EXPECT_EQ(Mix_Paused(a), 0);
    EXPECT_EQ(Mix_Paused(b), 0);
    EXPECT_EQ(Mix_Playing(a), 1);
}

TEST_F(SdlAudio, ConvertsEachClipOnceToTheDeviceFormat) {
    // The device mixes 16-bit stereo at 44100 Hz whatever the hardware does.
    const int frequency = 44100;

    // Mono at the device's rate: each sample lands in both channels of its frame.
    const AudioClip mono = Ramp(1000, frequency, 1);
    _device->Play(1, "Mono", mono, false, 1);
    const Mix_Chunk* chunk = _device->ChunkOf(mono);
    ASSERT_NE(chunk, nullptr);
    // Both sizes are in bytes: 1000 mono frames take 2000, and the same frames in 16-bit stereo
    // take 4000.
    ASSERT_EQ(chunk->alen, mono.pcm.size() * 2);
    // Samples frames 0, 97 and so on up to 970. Frame 97 holds 97 * 7 - 3000 = -2321, which must
    // appear at bytes 388 and 390 of the chunk. The values are copied out because both buffers are
    // plain bytes.
    for (size_t frame = 0; frame < 1000; frame += 97) {
        int16_t source = 0;
        int16_t left = 0;
        int16_t right = 0;
        std::memcpy(&source, mono.pcm.data() + frame * 2, 2);
        std::memcpy(&left, chunk->abuf + frame * 4, 2);
        std::memcpy(&right, chunk->abuf + frame * 4 + 2, 2);
        EXPECT_EQ(left, source) << frame;
        EXPECT_EQ(right, source) << frame;
    }

    _device->Play(2, "Mono again", mono, false, 1);
    EXPECT_EQ(_device->ChunkOf(mono), chunk);

    // Half the rate and 8 bits: about twice the frames, four bytes each.
    AudioClip low;
    low.path = "sounds/low.wav";
    low.sampleRate = frequency / 2;
    low.channels = 1;
    low.bitsPerSample = 8;
    // At one byte per frame this is 2000 frames; 128 is the midpoint of unsigned 8-bit sound,
    // hence silence. Only the converted length matters here.
    low.pcm.assign(2000, 128);
    _device->Play(3, "Low", low, false, 1);
    const Mix_Chunk* lowChunk = _device->ChunkOf(low);
    ASSERT_NE(lowChunk, nullptr);
    // 2000 frames at 22050 Hz become about 4000 at 44100 Hz, or 16000 bytes. The 5% margin of 800
    // bytes allows for a resampler that does not hit the exact frame count.
    EXPECT_NEAR(static_cast<double>(lowChunk->alen), 2000.0 * 2 * 4, 2000.0 * 2 * 4 * 0.05);
    EXPECT_EQ(Mix_Playing(_device->ChannelOf(3)), 1);
    // Mono was played twice but may be counted once; a second converted copy would add another
    // 4000 bytes.
    EXPECT_EQ(_device->HeldBytes(), size_t{chunk->alen} + lowChunk->alen)
        << "only the converted sound is kept, not the room the conversion asked for";
}

TEST_F(SdlAudio, AnEmptyClipPlaysNothingAndSilencesTheSource) {
    const AudioClip clip = Ramp(44100, 44100, 2);
    AudioClip empty;
    // The format is valid and only the sample data is missing, so emptiness alone decides the
    // outcome. The loop already running on source 1 must stop even though nothing replaces it.
    empty.sampleRate = 44100;
    empty.channels = 2;
    empty.bitsPerSample = 16;
    _device->Play(1, "A", clip, true, 1);
    _device->Play(1, "A", empty, true, 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// Through the engine: an AudioSource sounds on the installed device.
TEST(SdlDevices, InstallsTheSoundDeviceAndASourcePlaysOnIt) {
    const Testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    {
        // The inner scope destroys the world before SDL_Quit runs, while the driver override
        // outlasts both.
        Testing::TestWorld world;
        Sdl::InstallSdlDevices(world.Engine(), false);
        auto& audio = world.Engine().Extension<AudioSystem>();
        // Recording() throws once a real device is installed, so these tests use it to tell which
        // kind of device the audio system holds.
        EXPECT_THROW(audio.Recording(), InvalidOperationError);
        EXPECT_EQ(LinesStartingWith(world.Log(), "[Audio]"), 0);
        // No gamepad rumble, even where one is plugged in: pulses stay with the recording device.
        auto& haptics = world.Engine().Extension<Haptics>();
        EXPECT_NE(dynamic_cast<RecordingHapticDevice*>(&haptics.Device()), nullptr);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
        // SDL_mixer marks a channel paused by the tick it was paused at, so tick 0 reads as unpaused.
        ASSERT_TRUE(WaitFor([] { return SDL_GetTicks64() > 0; }));

        const AudioClip clip = Ramp(44100, 44100, 2);
        auto& source = LoopingSpeaker(world, clip);
        source.Play();
        EXPECT_EQ(Mix_Playing(-1), 1);
        source.Stop();
        EXPECT_EQ(Mix_Playing(-1), 0);
        source.Play();
        audio.PauseAll();
        EXPECT_EQ(Mix_Paused(-1), 1);
        audio.ResumeAll();
        EXPECT_EQ(Mix_Paused(-1), 0);
        source.Stop();
        // Taking the device out destroys it, which shuts the audio subsystem while the world is
        // still alive.
        world.Engine().Extension<AudioSystem>().SetDevice(nullptr);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    SDL_Quit();
}

TEST(SdlDevices, WithoutASoundDeviceTheGamePlaysSilentlyAndSaysSoOnce) {
    const Testing::ScopedEnv driver("SDL_AUDIODRIVER", "nosuchdriver");
    {
        Testing::TestWorld world;
        // Drops whatever building the world logged, so the exact counts below cover the install
        // alone.
        world.Log().Clear();
        Sdl::InstallSdlDevices(world.Engine(), false);
        auto& audio = world.Engine().Extension<AudioSystem>();
        EXPECT_NO_THROW(audio.Recording());
        EXPECT_EQ(LinesStartingWith(world.Log(), "[Audio] No sound device ("), 1);
        EXPECT_EQ(LinesStartingWith(world.Log(), "[Audio]"), 1);
        // Nothing else from the install: no error spam.
        ASSERT_EQ(world.Log().Lines().size(), 1u);
        const std::vector<std::string> messages = world.Log().Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].ends_with("): playing silently")) << messages[0];
        EXPECT_NE(messages[0].find("nosuchdriver"), std::string::npos) << messages[0];
        // Running without sound is reported as an ordinary message, not as a warning.
        EXPECT_TRUE(world.Log().Warnings().empty());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

        // The recording device still hears the game.
        const AudioClip clip = Ramp(100, 8000, 1);
        auto& source = world.Scene().CreateObject("Speaker").AddComponent<AudioSource>();
        source.SetClip(&clip);
        source.Play();
        EXPECT_EQ(audio.StartedCount("sounds/ramp.wav"), 1);
    }
    SDL_Quit();
}

TEST(SdlDevices, HeadlessInstallsNothingAndSaysNothing) {
    const Testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    {
        Testing::TestWorld world;
        // The dummy driver would open if asked, so the silence and the unstarted subsystems come
        // from the headless flag and not from a failed attempt.
        Sdl::InstallSdlDevices(world.Engine(), true);
        EXPECT_NO_THROW(world.Engine().Extension<AudioSystem>().Recording());
        EXPECT_EQ(world.Engine().Extension<Haptics>().PulseCount(), 0);
        EXPECT_EQ(LinesStartingWith(world.Log(), "[Audio]"), 0);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_HAPTIC), 0u);
    }
}

} // namespace

namespace {

// Opening beside the start: the recording device until a frame after the opening, then the real one.
TEST(SdlDeviceOpening, TheDeviceGoesInAtAFrameAfterItOpenedAndASourcePlaysOnIt) {
    const Testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    {
        Testing::TestWorld world;
        auto& audio = world.Engine().Extension<AudioSystem>();
        Sdl::DeviceOpening opening(world.Engine(), false);
        // Nothing changes between frames, however soon the thread is done.
        EXPECT_NO_THROW(audio.Recording());
        // Stepping frames, rather than just waiting, is what lets the opening finish: the device
        // is swapped in at a frame.
        ASSERT_TRUE(world.StepUntil([&] { return opening.Done(); }));
        EXPECT_THROW(audio.Recording(), InvalidOperationError);
        EXPECT_EQ(LinesStartingWith(world.Log(), "[Audio]"), 0);
        ASSERT_TRUE(WaitFor([] { return SDL_GetTicks64() > 0; }));

        const AudioClip clip = Ramp(44100, 44100, 2);
        auto& source = LoopingSpeaker(world, clip);
        source.Play();
        EXPECT_EQ(Mix_Playing(-1), 1);
        // Stopped before the scope ends, because the clip was declared last and is destroyed ahead
        // of the world that owns the source.
        source.Stop();
    }
    // The device went with the engine's extensions.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    SDL_Quit();
}

TEST(SdlDeviceOpening, ADeviceOpenedWhileTheGameIsHeldStartsHeld) {
    const Testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    {
        Testing::TestWorld world;
        auto& audio = world.Engine().Extension<AudioSystem>();
        Sdl::DeviceOpening opening(world.Engine(), false);
        // The pause arrives while the recording device is still in. The audio system has to
        // remember it and pass it on, so a source played on the new device begins paused.
        audio.PauseAll();
        ASSERT_TRUE(world.StepUntil([&] { return opening.Done(); }));
        ASSERT_TRUE(WaitFor([] { return SDL_GetTicks64() > 0; }));
        const AudioClip clip = Ramp(44100, 44100, 2);
        auto& source = LoopingSpeaker(world, clip);
        source.Play();
        EXPECT_EQ(Mix_Paused(-1), 1);
        audio.ResumeAll();
        EXPECT_EQ(Mix_Paused(-1), 0);
        source.Stop();
    }
    SDL_Quit();
}

// No sound: said once, on the main thread, at the frame that learns it, or when a run ends before that.
TEST(SdlDeviceOpening, WithoutASoundDeviceItSaysSoOnceWhetherAFrameOrTheEndLearnsIt) {
    const Testing::ScopedEnv driver("SDL_AUDIODRIVER", "nosuchdriver");
    // The first round learns of the failure at a frame, the second only when the handle is
    // destroyed.
    for (const bool stepped : {true, false}) {
        Testing::TestWorld world;
        world.Log().Clear();
        {
            Sdl::DeviceOpening opening(world.Engine(), false);
            if (stepped) {
                ASSERT_TRUE(world.StepUntil([&] { return opening.Done(); }));
                EXPECT_EQ(LinesStartingWith(world.Log(), "[Audio] No sound device ("), 1);
            }
        }
        // Checked after the handle is gone: in the stepped round its destructor must not repeat
        // the message, in the other it must be the one to log it.
        EXPECT_EQ(LinesStartingWith(world.Log(), "[Audio]"), 1) << stepped;
        EXPECT_NE(world.Log().Messages().back().find("nosuchdriver"), std::string::npos);
        EXPECT_NO_THROW(world.Engine().Extension<AudioSystem>().Recording());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    SDL_Quit();
}

TEST(SdlDeviceOpening, AHandleDroppedBeforeAnyFrameWaitsForTheThreadAndLeavesNoDevice) {
    const Testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    {
        Testing::TestWorld world;
        {
            Sdl::DeviceOpening opening(world.Engine(), false);
        }
        EXPECT_NO_THROW(world.Engine().Extension<AudioSystem>().Recording());
        // The dummy driver can open, so a device the thread managed to open must have been closed
        // again by the time the handle's destructor returned.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        world.Step(3); // its hook is gone with it
        EXPECT_EQ(LinesStartingWith(world.Log(), "[Audio]"), 0);
    }
    SDL_Quit();
}

TEST(SdlDeviceOpening, HeadlessOpensNothing) {
    const Testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    {
        Testing::TestWorld world;
        Sdl::DeviceOpening opening(world.Engine(), true);
        // Done before any frame has run, since there is no opening to wait for.
        EXPECT_TRUE(opening.Done());
        world.Step(2);
        EXPECT_NO_THROW(world.Engine().Extension<AudioSystem>().Recording());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
}

} // namespace
