/*
 * Checks that one click effect obeys the stored vibration and sound switches, and that the pulse
 * comes before the sound. Each case stores its switch values, builds a two-object scene, plays the
 * effect once and then reads the pulses, the audio counts and the store. The order is observed by
 * a haptic device that looks at the audio system's click count at the moment it is pulsed.
 */
#include "effects/ClickFX.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/haptics/Haptics.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/SceneFile.h"

#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Platform;
using Quillmere::MainMenu::ClickFX;

namespace {

// Must match `_clip` in the scene JSON below, because started sounds are counted by this path.
constexpr const char* ClickClip = "sounds/click.wav";

// Notes, at each pulse, how many clicks had been started by then.
class OrderDevice final : public HapticDevice {
public:
    // Keeps references only, so the audio system and the vector must be alive whenever a pulse
    // arrives.
    OrderDevice(AudioSystem& audio, std::vector<int>& clicksAtPulse) : _audio(audio), _clicksAtPulse(clicksAtPulse) {}
    void MediumPulse() override { _clicksAtPulse.push_back(_audio.StartedCount(ClickClip)); }

private:
    AudioSystem& _audio;
    std::vector<int>& _clicksAtPulse;
};

struct ClickCase {
    const char* name;
    std::optional<int> vibrations; // stored value; none: never stored
    std::optional<int> sounds;
    int pulses;
    int clicks;
    int soundsAfter; // what the store holds once the click is done
};
// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
[[maybe_unused]] void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickFeedback : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickFeedback, FollowsBothSwitchesPulseFirst) {
    const ClickCase& c = GetParam();
    Testing::GameWorld::Options options;
    Testing::GameWorld w(options);
    AssetDatabase& assets = w.Runtime().Assets();
    // An empty optional leaves the key out of the store, which is a different case from storing 0.
    if (c.vibrations) {
        w.Prefs().SetInt("Vibrations", *c.vibrations);
    }
    if (c.sounds) {
        w.Prefs().SetInt("Sounds", *c.sounds);
    }
    // The shipped clip, wired the way a menu scene wires it.
    const auto description = ParseSceneDocument(assets, "scenes/Menu.json", R"({"objects": [
        {"name": "Click", "components": [{"type": "AudioSource", "_clip": "sounds/click.wav"}]},
        {"name": "Button", "components": [{"type": "ClickFX", "_click": "Click"}]}]})",
                                                 SceneFileKind::Scene);
    BuildScene(*description, w.Scene(), assets);
    AudioSystem& audio = w.Engine().Extension<AudioSystem>();
    std::vector<int> clicksAtPulse;
    // Has to be in place before `Play`, or the pulse would not be recorded.
    w.Engine().Extension<Haptics>().SetDevice(std::make_unique<OrderDevice>(audio, clicksAtPulse));

    w.Scene().Find("Button")->GetComponent<ClickFX>()->Play();

    // Checks number and order together: one expected pulse gives {0}, meaning no click had started
    // yet, and none gives an empty vector. A sound started first would give {1}.
    EXPECT_EQ(clicksAtPulse, std::vector<int>(static_cast<size_t>(c.pulses), 0));
    EXPECT_EQ(audio.StartedCount(ClickClip), c.clicks);
    EXPECT_EQ(w.Scene().Find("Click")->GetComponent<AudioSource>()->IsPlaying(), c.clicks == 1);
    // The two keys are treated differently: after a click "Sounds" exists even if it was never
    // stored, while a missing "Vibrations" stays missing.
    ASSERT_TRUE(w.Prefs().HasKey("Sounds"));
    EXPECT_EQ(w.Prefs().GetInt("Sounds"), c.soundsAfter);
    EXPECT_EQ(w.Prefs().HasKey("Vibrations"), c.vibrations.has_value());
}

// With nothing stored, sound counts as on and is saved as 1, but vibration counts as off. A stored
// 2 turns neither on and is left as 2.
INSTANTIATE_TEST_SUITE_P(ClickFX, ClickFeedback,
                         ::testing::Values(ClickCase{"VibrationOnSoundOff", 1, 0, 1, 0, 0},
                                           ClickCase{"VibrationOffSoundOn", 0, 1, 0, 1, 1},
                                           ClickCase{"BothOn", 1, 1, 1, 1, 1},
                                           ClickCase{"BothOff", 0, 0, 0, 0, 0},
                                           ClickCase{"FirstRunStoresSoundOn", std::nullopt, std::nullopt, 0, 1, 1},
                                           ClickCase{"StoredTwoIsNotOn", 2, 2, 0, 0, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
