/*
 * Checks the shaving noise frame by frame: a first cut plays a start sound, a loop follows once
 * that sound's length has passed, and a countdown renewed by each cut ends the noise with an
 * optional end sound. The fixture writes silent clips of known length and builds a small scene;
 * each test then calls StartCountdown and steps the world in 10 ms frames. Results are read from
 * the audio sources and from the audio system's counts of starts and stops. Build must come first
 * in a test, since the source lookups find objects that it creates.
 */
#include "effects/ContinuoseShavingSoundFX.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/SceneFile.h"

#include "support/TempDir.h"
#include "support/GameWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Platform;
using Quillmere::MainMenu::Gameplay::ContinuoseShavingSoundFX;

namespace {

// Frames of 10 ms: every time below is a whole number of frames.
constexpr float Delta = 0.01f;
constexpr const char* StartClip = "sounds/start.wav"; // 0.3 s
constexpr const char* LoopClip = "sounds/loop.wav";   // 0.5 s
constexpr const char* EndClip = "sounds/end.wav";     // 0.2 s

// The clip length is frames / 8000, the sample rate given to the encoder: 2400 samples make the
// 0.3 s start sound, 4000 the 0.5 s loop and 1600 the 0.2 s end sound. The frame counts in the
// tests rest on these lengths.
std::string SilentWav(int frames) {
    const std::vector<int16_t> samples(static_cast<size_t>(frames), 0);
    const auto bytes = EncodeWav16(samples, 8000);
    return std::string(bytes.begin(), bytes.end());
}

class Shaving : public ::testing::Test {
protected:
    Shaving() {
        // Project and clips go to disk before the world is built on their directory. The scene
        // named here is not written, because Build parses its text from a string under that path.
        _assets.Write("project.json", R"({"scenes": ["scenes/Shaver.json"]})");
        _assets.Write(StartClip, SilentWav(2400));
        _assets.Write(LoopClip, SilentWav(4000));
        _assets.Write(EndClip, SilentWav(1600));
        Testing::GameWorld::Options options;
        options.assets = _assets.Path();
        _world = std::make_unique<Testing::GameWorld>(options);
    }

    // The effect and its three sources, wired the way the game scene wires them.
    ContinuoseShavingSoundFX& Build(float countdown, bool endEnabled) {
        // Doubled braces are fmt's escape for the literal braces of JSON; the single pairs take
        // the arguments in order. fmt prints a bool as true or false, which is valid JSON as it
        // stands.
        const std::string text = fmt::format(R"({{"objects": [
            {{"name": "Start", "components": [{{"type": "AudioSource", "_clip": "{}"}}]}},
            {{"name": "Loop", "components": [{{"type": "AudioSource", "_clip": "{}"}}]}},
            {{"name": "End", "components": [{{"type": "AudioSource", "_clip": "{}"}}]}},
            {{"name": "Shaver", "components": [{{"type": "ContinuoseShavingSoundFX", "_start": "Start",
              "_continuouse": "Loop", "_end": "End", "_endEnabled": {}, "_countdown": {}}}]}}]}})",
                                             StartClip, LoopClip, EndClip, endEnabled, countdown);
        AssetDatabase& assets = _world->Runtime().Assets();
        BuildScene(*ParseSceneDocument(assets, "scenes/Shaver.json", text, SceneFileKind::Scene), Scene(), assets);
        return *Scene().Find("Shaver")->GetComponent<ContinuoseShavingSoundFX>();
    }

    Testing::GameWorld& W() { return *_world; }
    Platform::Scene& Scene() { return _world->Scene(); }
    AudioSystem& Audio() { return _world->Engine().Extension<AudioSystem>(); }
    AudioSource& Source(const char* name) { return *Scene().Find(name)->GetComponent<AudioSource>(); }
    void Step(int frames) { _world->Step(frames, Delta); }
    int Started(const char* clip) { return Audio().StartedCount(clip); }

    // Declared before the world so that it is destroyed after it: members go in reverse order, and
    // the world works on this directory.
    Testing::TempDir _assets{"quillmere-shaving"};
    std::unique_ptr<Testing::GameWorld> _world;
};

TEST_F(Shaving, TheFirstCutPlaysTheStartSoundAtOnceThenTheLoop) {
    // The caller checks the sound switch; the effect plays whatever it says.
    W().Prefs().SetInt("Sounds", 0);
    ContinuoseShavingSoundFX& fx = Build(0.5f, true);
    fx.StartCountdown();
    EXPECT_EQ(Started(StartClip), 1);
    EXPECT_TRUE(Source("Start").IsPlaying());
    EXPECT_EQ(Audio().Events().size(), 1u);

    // Frame 29 is 0.29 s, one frame short of the start clip's end; frame 30 is where the loop
    // takes over.
    Step(29);
    EXPECT_FALSE(Source("Loop").IsPlaying());
    Step(1);
    EXPECT_FALSE(Source("Start").IsPlaying());
    EXPECT_TRUE(Source("Loop").IsPlaying());
    EXPECT_TRUE(Source("Loop").Loop());
    // Index 1 is read next, so a missing second event has to end the test here.
    ASSERT_EQ(Audio().Events().size(), 2u);
    EXPECT_EQ(Audio().Events()[1].clip, LoopClip);
    EXPECT_TRUE(Audio().Events()[1].loop);
}

class ShavingEnd : public Shaving, public ::testing::WithParamInterface<bool> {};

// Cuts come every 0.4 s against a countdown of 0.5 s, so each one renews the wait with 0.1 s left.
// The last cut is at 2.0 s and the noise ends at 2.5 s, whether or not an end sound follows.
TEST_P(ShavingEnd, CutsCloserThanTheCountdownKeepTheNoiseUntilTheCountdownAfterTheLast) {
    const bool endEnabled = GetParam();
    ContinuoseShavingSoundFX& fx = Build(0.5f, endEnabled);
    for (int cut = 0; cut < 5; ++cut) {
        fx.StartCountdown();
        Step(40);
        EXPECT_TRUE(Source("Loop").IsPlaying()) << "after cut " << cut;
    }
    fx.StartCountdown();
    Step(49);
    EXPECT_TRUE(Source("Loop").IsPlaying());
    EXPECT_EQ(Started(EndClip), 0);
    Step(1);
    EXPECT_FALSE(Source("Loop").IsPlaying());
    EXPECT_EQ(Audio().StoppedCount(LoopClip), 1);
    EXPECT_EQ(Started(EndClip), endEnabled ? 1 : 0);
    EXPECT_EQ(Source("End").IsPlaying(), endEnabled);
    // A further second shows that the earlier countdowns leave nothing behind: six cuts gave one
    // start, one loop and at most one end sound.
    Step(100);
    EXPECT_EQ(Started(StartClip), 1);
    EXPECT_EQ(Started(LoopClip), 1);
    EXPECT_EQ(Started(EndClip), endEnabled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Shaving, ShavingEnd, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "WithTheEndSound" : "InSilence"; });

TEST_F(Shaving, ACountdownShorterThanTheStartSoundCutsItOffAndNoLoopBegins) {
    ContinuoseShavingSoundFX& fx = Build(0.1f, true);
    fx.StartCountdown();
    Step(9);
    EXPECT_TRUE(Source("Start").IsPlaying());
    Step(1);
    EXPECT_FALSE(Source("Start").IsPlaying());
    EXPECT_EQ(Audio().StoppedCount(StartClip), 1);
    EXPECT_EQ(Started(EndClip), 1);
    // Stopping the start sound is not enough: the sequence waiting for 0.3 s must also find the
    // noise off and skip the loop, so the test steps well past that time.
    Step(100);
    EXPECT_EQ(Started(LoopClip), 0);
    EXPECT_FALSE(Source("Loop").IsPlaying());
}

TEST_F(Shaving, ACutWhileAnEarlierStartStillWaitsGivesTwoLoopStarts) {
    ContinuoseShavingSoundFX& fx = Build(0.25f, true);
    fx.StartCountdown(); // t = 0: the first start sequence wakes at 0.3
    Step(25);            // t = 0.25: the countdown ends inside the start sound
    EXPECT_EQ(Audio().StoppedCount(StartClip), 1);
    EXPECT_EQ(Started(EndClip), 1);

    Step(2);
    fx.StartCountdown(); // t = 0.27: the start sound again; the second sequence wakes at 0.57
    EXPECT_EQ(Started(StartClip), 2);
    EXPECT_TRUE(Source("Start").IsPlaying());
    Step(3); // t = 0.3: the first sequence wakes to a noise that is on again
    EXPECT_EQ(Started(LoopClip), 1);
    EXPECT_TRUE(Source("Loop").IsPlaying());

    Step(10);
    // The countdown from the cut at 0.27 would run out at 0.52, before the second sequence wakes;
    // this cut moves the end to 0.65.
    fx.StartCountdown(); // t = 0.4: keeps the noise going past 0.57
    Step(16);
    // The loop began at 0.3 and it is now 0.56, so its position is 0.26 s. The return to 0 one
    // frame later tells a restart from a loop that simply carries on.
    EXPECT_NEAR(Source("Loop").Time(), 0.26f, 1e-3);
    Step(1); // t = 0.57: the second sequence plays the loop from its beginning
    EXPECT_EQ(Started(LoopClip), 2);
    // Restarting a source that is already playing counts as a start but not as a stop.
    EXPECT_EQ(Audio().StoppedCount(LoopClip), 0);
    EXPECT_FLOAT_EQ(Source("Loop").Time(), 0);
    EXPECT_TRUE(Source("Loop").IsPlaying());

    Step(7);
    EXPECT_TRUE(Source("Loop").IsPlaying());
    Step(1); // t = 0.65: a quarter second after the last cut
    EXPECT_FALSE(Source("Loop").IsPlaying());
    EXPECT_EQ(Started(EndClip), 2);
    EXPECT_EQ(Started(StartClip), 2);
}

TEST_F(Shaving, ATimeScaleOfZeroHoldsBothWaits) {
    ContinuoseShavingSoundFX& fx = Build(0.5f, true);
    fx.StartCountdown();
    W().Engine().SetTimeScale(0);
    Step(200);
    // The start sound itself runs out in real time; what follows it waits for game time.
    EXPECT_FALSE(Source("Start").IsPlaying());
    EXPECT_EQ(Started(LoopClip), 0);
    EXPECT_EQ(Started(EndClip), 0);

    W().Engine().SetTimeScale(1);
    // Neither wait was used up while game time stood still: from here the loop still needs 30
    // frames and the end sound 50, as after a fresh cut.
    Step(29);
    EXPECT_EQ(Started(LoopClip), 0);
    Step(1);
    EXPECT_EQ(Started(LoopClip), 1);
    Step(19);
    EXPECT_EQ(Started(EndClip), 0);
    Step(1);
    EXPECT_EQ(Started(EndClip), 1);
    EXPECT_FALSE(Source("Loop").IsPlaying());
}

} // namespace
