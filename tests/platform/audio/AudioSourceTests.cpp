#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Platform;

namespace {

constexpr float Delta = 0.01f;

std::string SilentWav(int frames, int rate) {
    const std::vector<int16_t> samples(static_cast<size_t>(frames), 0);
    const auto bytes = EncodeWav16(samples, rate);
    return std::string(bytes.begin(), bytes.end());
}

// A world with two clips of known length and a scene file with sources set up in it.
class Sources : public ::testing::Test {
protected:
    Sources() {
        _assets.Write("project.json", R"({"scenes": ["scenes/Speakers.json"]})");
        _assets.Write("sounds/quarter.wav", SilentWav(2000, 8000)); // 0.25 s
        _assets.Write("sounds/tenth.wav", SilentWav(800, 8000));    // 0.1 s
        _assets.Write("scenes/Speakers.json", R"({"objects": [
            {"name": "Music", "components": [
                {"type": "AudioSource", "_clip": "sounds/quarter.wav", "_loop": true, "_playOnAwake": true, "_volume": 0.5}]},
            {"name": "Quiet", "components": [{"type": "AudioSource", "_clip": "sounds/tenth.wav"}]},
            {"name": "Bare", "components": [{"type": "AudioSource"}]}]})");
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        _world = std::make_unique<Testing::TestWorld>(options);
    }

    Testing::TestWorld& W() { return *_world; }
    AudioSystem& Audio() { return W().Engine().Extension<AudioSystem>(); }
    const AudioClip* Clip(const char* path) { return W().Runtime().Assets().Get<AudioClip>(path); }
    AudioSource& NewSource(const char* name, const AudioClip* clip, Transform* parent = nullptr) {
        auto& source = W().Scene().CreateObject(name, parent).AddComponent<AudioSource>();
        source.SetClip(clip);
        return source;
    }
    // Frames stepped until the source stops; -1 when it still plays after `limit`.
    int FramesUntilSilent(AudioSource& source, int limit = 1000) {
        for (int frames = 0; frames <= limit; ++frames) {
            if (!source.IsPlaying()) {
                return frames;
            }
            W().Step(1, Delta);
        }
        return -1;
    }

    Testing::TempDir _assets{"quillmere-audio"};
    std::unique_ptr<Testing::TestWorld> _world;
};

TEST_F(Sources, AOneShotPlaysItsLengthOnTheUnscaledClockWhateverTheTimeScale) {
    for (float scale : {1.0f, 0.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        W().Engine().SetTimeScale(scale);
        AudioSource& source = NewSource("Speaker", Clip("sounds/quarter.wav"));
        source.Play();
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_FLOAT_EQ(source.Time(), 0);
        W().Step(10, Delta);
        EXPECT_NEAR(source.Time(), 0.1f, 1e-4);
        EXPECT_EQ(FramesUntilSilent(source), 15);
        EXPECT_FLOAT_EQ(source.Time(), 0);
    }
    // Running out is not a stop: nothing told the device to cut it short.
    EXPECT_EQ(Audio().StartedCount("sounds/quarter.wav"), 4);
    EXPECT_EQ(Audio().StoppedCount("sounds/quarter.wav"), 0);
}

TEST_F(Sources, ALoopPlaysUntilStoppedAndCountsTimeFromItsLatestPass) {
    AudioSource& source = NewSource("Speaker", Clip("sounds/quarter.wav"));
    source.SetLoop(true);
    source.Play();
    W().Step(110, Delta);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.1f, 1e-3);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    source.Stop(); // a second stop has nothing to stop
    ASSERT_EQ(Audio().Events().size(), 2u);
    EXPECT_EQ(Audio().Events()[0].kind, AudioEvent::Kind::Started);
    EXPECT_TRUE(Audio().Events()[0].loop);
    EXPECT_EQ(Audio().Events()[1].kind, AudioEvent::Kind::Stopped);
    EXPECT_EQ(Audio().Events()[1].frame - Audio().Events()[0].frame, 110);
}

TEST_F(Sources, LoopingIsReadWhenPlayStarts) {
    AudioSource& source = NewSource("Speaker", Clip("sounds/tenth.wav"));
    source.Play();
    source.SetLoop(true);
    EXPECT_TRUE(source.Loop());
    EXPECT_EQ(FramesUntilSilent(source), 10);
    source.Play();
    source.SetLoop(false);
    EXPECT_EQ(FramesUntilSilent(source, 50), -1);
}

TEST_F(Sources, PlayRestartsFromTheBeginning) {
    AudioSource& source = NewSource("Speaker", Clip("sounds/quarter.wav"));
    source.Play();
    W().Step(20, Delta);
    source.Play();
    EXPECT_FLOAT_EQ(source.Time(), 0);
    EXPECT_EQ(FramesUntilSilent(source), 25);
    EXPECT_EQ(Audio().StartedCount("sounds/quarter.wav"), 2);
    EXPECT_EQ(Audio().StoppedCount("sounds/quarter.wav"), 0);
}

TEST_F(Sources, ANewClipStopsTheOldOne) {
    AudioSource& source = NewSource("Speaker", Clip("sounds/quarter.wav"));
    source.Play();
    source.SetClip(Clip("sounds/tenth.wav"));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Audio().StoppedCount("sounds/quarter.wav"), 1);
    EXPECT_EQ(source.Clip()->path, "sounds/tenth.wav");
}

struct StopCase {
    const char* name;
    std::function<void(Testing::TestWorld&, AudioSource&)> act;
};
[[maybe_unused]] void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

TEST_F(Sources, StopsWhenDisabledDeactivatedOrDestroyed) {
    const std::vector<StopCase> cases{
        {"Disabled", [](Testing::TestWorld&, AudioSource& s) { s.SetEnabled(false); }},
        {"ObjectInactive", [](Testing::TestWorld&, AudioSource& s) { s.GetGameObject().SetActive(false); }},
        {"ParentInactive",
         [](Testing::TestWorld&, AudioSource& s) { s.GetTransform().Parent()->GetGameObject().SetActive(false); }},
        {"Destroyed",
         [](Testing::TestWorld& w, AudioSource& s) {
             w.Scene().Destroy(s.GetGameObject());
             w.Step(1, Delta);
         }},
        {"DestroyedAtOnce", [](Testing::TestWorld& w, AudioSource& s) { w.Scene().DestroyImmediate(s.GetGameObject()); }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Audio().Recording().Clear();
        GameObject& parent = W().Scene().CreateObject(std::string("Case") + c.name);
        AudioSource& source = NewSource("Speaker", Clip("sounds/quarter.wav"), &parent.GetTransform());
        source.SetLoop(true);
        source.Play();
        W().Step(1, Delta);
        c.act(W(), source);
        ASSERT_EQ(Audio().Events().size(), 2u);
        const AudioEvent& stopped = Audio().Events()[1];
        EXPECT_EQ(stopped.kind, AudioEvent::Kind::Stopped);
        EXPECT_EQ(stopped.source, std::string("Case") + c.name + "/Speaker");
        EXPECT_EQ(stopped.clip, "sounds/quarter.wav");
    }
}

TEST_F(Sources, NothingPlaysWithoutAClipOrOnADisabledSource) {
    struct Row {
        const char* name;
        std::function<AudioSource&()> make;
        const char* warning;
    };
    const std::vector<Row> rows{
        {"NoClip", [this]() -> AudioSource& { return NewSource("NoClip", nullptr); },
         "Audio source on 'NoClip' has no clip to play"},
        {"Disabled",
         [this]() -> AudioSource& {
             AudioSource& s = NewSource("Disabled", Clip("sounds/tenth.wav"));
             s.SetEnabled(false);
             return s;
         },
         "Cannot play a disabled audio source on 'Disabled'"},
        {"Inactive",
         [this]() -> AudioSource& {
             AudioSource& s = NewSource("Inactive", Clip("sounds/tenth.wav"));
             s.GetGameObject().SetActive(false);
             return s;
         },
         "Cannot play a disabled audio source on 'Inactive'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AudioSource& source = row.make();
        source.Play();
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_TRUE(W().Log().Contains(row.warning));
    }
    EXPECT_TRUE(Audio().Events().empty());
}

TEST_F(Sources, SettingsFromASceneFilePlayOnAwakeAndAtEveryReactivation) {
    W().LoadScene(0);
    Scene& scene = *W().Engine().ActiveScene();
    AudioSource* music = scene.Find("Music")->GetComponent<AudioSource>();
    AudioSource* quiet = scene.Find("Quiet")->GetComponent<AudioSource>();
    ASSERT_TRUE(music && quiet);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Loop());
    EXPECT_FLOAT_EQ(music->Volume(), 0.5f);
    EXPECT_FALSE(quiet->IsPlaying());
    EXPECT_FALSE(quiet->Loop());
    EXPECT_FLOAT_EQ(quiet->Volume(), 1.0f);
    EXPECT_EQ(scene.Find("Bare")->GetComponent<AudioSource>()->Clip(), nullptr);

    music->GetGameObject().SetActive(false);
    music->GetGameObject().SetActive(true);
    const auto& events = Audio().Events();
    ASSERT_EQ(events.size(), 3u);
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(events[i].kind, AudioEvent::Kind::Started);
        EXPECT_EQ(events[i].source, "Music");
        EXPECT_EQ(events[i].clip, "sounds/quarter.wav");
        EXPECT_TRUE(events[i].loop);
        EXPECT_FLOAT_EQ(events[i].volume, 0.5f);
    }
    EXPECT_EQ(events[1].kind, AudioEvent::Kind::Stopped);
    EXPECT_EQ(Audio().StartedCount("sounds/tenth.wav"), 0);
}

// What a scene that is gone leaves on the engine-wide device: nothing, however its sources ended.
TEST_F(Sources, ReplacedScenesLeaveNoSoundOnTheDevice) {
    struct Row {
        const char* name;
        const char* clip;
        bool loop;
        double playFor; // unscaled seconds before the scene is replaced
    };
    const Row rows[] = {
        {"a loop, stopped by the scene's end", "sounds/quarter.wav", true, 0.05},
        {"a one-shot cut short by the scene's end", "sounds/quarter.wav", false, 0.05},
        {"a one-shot that ended on its own", "sounds/tenth.wav", false, 0.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A few scenes in a row, as levels reloaded one after the other.
        for (int round = 0; round < 3; ++round) {
            AudioSource& source = NewSource("Speaker", Clip(row.clip));
            source.SetLoop(row.loop);
            source.Play();
            EXPECT_EQ(Audio().PlayingCount(), 1u);
            W().StepSeconds(row.playFor, Delta);
            W().NewScene();
            EXPECT_EQ(Audio().PlayingCount(), 0u) << "round " << round;
        }
    }
}

// Stands in for a backend: writes down what it was asked.
class ScriptDevice final : public AudioDevice {
public:
    explicit ScriptDevice(std::vector<std::string>& calls) : _calls(calls) {}
    void Play(uint64_t source, std::string_view path, const AudioClip& clip, bool loop, float) override {
        _calls.push_back("play " + std::string(path) + " " + clip.path + (loop ? " loop" : ""));
        _started.insert(source);
    }
    void Stop(uint64_t source) override {
        _calls.push_back("stop");
        _started.erase(source);
    }
    void PauseAll() override { _calls.push_back("pause"); }
    void ResumeAll() override { _calls.push_back("resume"); }
    // Started and not stopped: this stand-in has no clock to end one-shots by.
    size_t PlayingCount() const override { return _started.size(); }

private:
    std::vector<std::string>& _calls;
    std::set<uint64_t> _started;
};

TEST_F(Sources, ADeviceOfItsOwnHearsEveryRequestAndPlayingStaysTheEnginesCall) {
    std::vector<std::string> calls;
    Audio().SetDevice(std::make_unique<ScriptDevice>(calls));
    AudioSource& a = NewSource("A", Clip("sounds/tenth.wav"));
    AudioSource& b = NewSource("B", Clip("sounds/quarter.wav"));
    a.Play();
    b.SetLoop(true);
    b.Play();
    Audio().PauseAll();
    Audio().ResumeAll();
    EXPECT_EQ(FramesUntilSilent(a), 10);
    EXPECT_TRUE(b.IsPlaying());
    b.Stop();
    EXPECT_EQ(calls, (std::vector<std::string>{"play A sounds/tenth.wav", "play B sounds/quarter.wav loop", "pause",
                                               "resume", "stop"}));
    EXPECT_THROW(Audio().Events(), InvalidOperationError);

    Audio().SetDevice(nullptr);
    EXPECT_TRUE(Audio().Events().empty());
    a.Play();
    EXPECT_EQ(Audio().StartedCount("sounds/tenth.wav"), 1);
}

TEST_F(Sources, EachSourceIsItsOwnChannelOnTheDevice) {
    AudioSource& a = NewSource("A", Clip("sounds/quarter.wav"));
    AudioSource& b = NewSource("B", Clip("sounds/quarter.wav"));
    a.SetLoop(true);
    b.SetLoop(true);
    a.Play();
    b.Play();
    a.Stop();
    EXPECT_TRUE(b.IsPlaying());
    ASSERT_EQ(Audio().Events().size(), 3u);
    EXPECT_EQ(Audio().Events()[2].kind, AudioEvent::Kind::Stopped);
    EXPECT_EQ(Audio().Events()[2].source, "A");
}

TEST(RecordingAudioDevice, RecordsAStopOnlyForWhatItPlays) {
    Clock clock;
    clock.frameCount = 7;
    RecordingAudioDevice device(clock);
    AudioClip clip;
    clip.path = "sounds/x.wav";
    device.Stop(1);
    device.Play(1, "A", clip, true, 0.25f);
    device.Stop(2);
    device.Stop(1);
    device.Stop(1);
    device.PauseAll();
    device.ResumeAll();
    std::vector<AudioEvent::Kind> kinds;
    for (const AudioEvent& e : device.Events()) {
        kinds.push_back(e.kind);
        EXPECT_EQ(e.frame, 7);
    }
    EXPECT_EQ(kinds, (std::vector<AudioEvent::Kind>{AudioEvent::Kind::Started, AudioEvent::Kind::Stopped,
                                                   AudioEvent::Kind::PausedAll, AudioEvent::Kind::ResumedAll}));
    EXPECT_EQ(device.Events()[1].source, "A");
    EXPECT_TRUE(device.Events()[1].loop);
    EXPECT_EQ(device.Count(AudioEvent::Kind::Stopped, "sounds/x.wav"), 1);
}

} // namespace
