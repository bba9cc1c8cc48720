#include "platform/animation/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

#include "effects/AnimatedTextFX.h"
#include "effects/AppearingTextFX.h"
#include "effects/ExpandingTextFX.h"
#include "support/Expect.h"
#include "support/GameWorld.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Platform::Text;
using Platform::Vector3;
using Quillmere::MainMenu::Presentation::AppearingTextFX;
using Quillmere::MainMenu::Presentation::ExpandingTextFX;

namespace {

// Binary-exact steps, so fades and pulses land on their end times without rounding.
constexpr float Dt = 0.125f;

// Captions on a canvas: "Fade" fades over 1 s at scale 2; "Instant" has a transition time of 0;
// "Pulse" pulses by 0.2 every 0.5 s for 1 s and shows at once; "Flat" pulses with a duration of 0.
class TextEffects : public testing::Test {
protected:
    TextEffects() {
        std::filesystem::create_directories(_assets.Path() / "animations");
        std::filesystem::copy_file(std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "animations" /
                                       "blink.json",
                                   _assets.Path() / "animations" / "blink.json");
        _assets.Write("project.json",
                      R"({"designResolution": [1080, 1920], "scenes": ["scenes/Captions.json"]})");
        _assets.Write("scenes/Captions.json", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Fade", "scale": [2, 2, 1], "components": [
                    {"type": "RectTransform", "_sizeDelta": [600, 200]},
                    {"type": "Text", "_text": "Tap to shave", "_color": [1, 1, 1, 1]},
                    {"type": "AppearingTextFX", "_transitionTime": 1}]},
                {"name": "Instant", "components": [
                    {"type": "RectTransform"}, {"type": "Text", "_text": "Game over"},
                    {"type": "AppearingTextFX", "_transitionTime": 0}]},
                {"name": "Pulse", "components": [
                    {"type": "RectTransform"}, {"type": "Text", "_text": "Tap to go next"},
                    {"type": "ExpandingTextFX", "_transitionTime": 0, "_interval": 0.5, "_duration": 1,
                     "_scaleDelta": 0.2}]},
                {"name": "Blink", "components": [
                    {"type": "RectTransform"}, {"type": "Text", "_text": "Choose a perfume"},
                    {"type": "Animation", "_clip": "animations/blink.json", "_playAutomatically": true},
                    {"type": "AnimatedTextFX", "_transitionTime": 0.5, "_blinking": "Canvas/Blink"}]},
                {"name": "Flat", "components": [
                    {"type": "RectTransform"}, {"type": "Text", "_text": "Again"},
                    {"type": "ExpandingTextFX", "_transitionTime": 0, "_interval": 0.25, "_duration": 0,
                     "_scaleDelta": 0.2}]}]}]})");
        Testing::GameWorld::Options options;
        options.assets = _assets.Path();
        _world = std::make_unique<Testing::GameWorld>(options);
        _world->LoadScene(0);
        _world->Step(1, Dt);
    }

    Platform::GameObject& Find(const std::string& name) { return *_world->Scene().Find("Canvas/" + name); }
    Text& Caption(const std::string& name) { return *Find(name).GetComponent<Text>(); }
    Vector3 Scale(const std::string& name) { return Find(name).GetTransform().LocalScale(); }
    AppearingTextFX& Fx(const std::string& name) { return *Find(name).GetComponent<AppearingTextFX>(); }
    void Step(int frames = 1) { _world->Step(frames, Dt); }

    Testing::TempDir _assets{"quillmere-text-effects"};
    std::unique_ptr<Testing::GameWorld> _world;
};

} // namespace

TEST_F(TextEffects, EveryCaptionStartsInvisible) {
    for (const char* name : {"Fade", "Instant", "Pulse", "Blink", "Flat"}) {
        EXPECT_EQ(Caption(name).Alpha(), 0) << name;
    }
}

TEST_F(TextEffects, ShowFadesInFromHalfSizeLinearlyAndHideFadesOutInPlace) {
    Fx("Fade").Show();
    // The first frame of a show: alpha 0 at half the full size (z halved too).
    EXPECT_EQ(Caption("Fade").Alpha(), 0);
    Testing::ExpectNear(Scale("Fade"), (Vector3{1, 1, 0.5f}), 1e-6f);
    struct Row {
        int frame;
        float alpha;
        Vector3 scale;
    };
    const std::vector<Row> show{
        {1, 0.125f, {1.125f, 1.125f, 0.5625f}},
        {4, 0.5f, {1.5f, 1.5f, 0.75f}},
        {7, 0.875f, {1.875f, 1.875f, 0.9375f}},
        {8, 1, {2, 2, 1}},
        {12, 1, {2, 2, 1}},
    };
    int at = 0;
    for (const Row& r : show) {
        Step(r.frame - at);
        at = r.frame;
        EXPECT_FLOAT_EQ(Caption("Fade").Alpha(), r.alpha) << "frame " << r.frame;
        Testing::ExpectNear(Scale("Fade"), r.scale, 1e-6f, std::string("frame ") + std::to_string(r.frame));
    }

    Fx("Fade").Hide();
    EXPECT_EQ(Caption("Fade").Alpha(), 1) << "p is 0 inside Hide";
    Step(2);
    EXPECT_FLOAT_EQ(Caption("Fade").Alpha(), 0.75f);
    Step(6);
    EXPECT_EQ(Caption("Fade").Alpha(), 0);
    Testing::ExpectNear(Scale("Fade"), (Vector3{2, 2, 1}), 1e-6f,
                        std::string("a hide leaves the scale alone"));
}

TEST_F(TextEffects, ATransitionTimeOfZeroShowsAndHidesInsideTheCall) {
    Find("Instant").GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    Fx("Instant").Show();
    EXPECT_EQ(Caption("Instant").Alpha(), 1);
    Testing::ExpectNear(Scale("Instant"), (Vector3{1.5f, 1.5f, 1}), 1e-6f);
    Fx("Instant").Hide();
    EXPECT_EQ(Caption("Instant").Alpha(), 0);
}

TEST_F(TextEffects, ASecondShowTakesThePartlyGrownScaleAsItsFullSize) {
    Fx("Fade").Show();
    Step(4); // half way: scale 1.5
    Fx("Fade").Show();
    Testing::ExpectNear(Scale("Fade"), (Vector3{0.75f, 0.75f, 0.375f}), 1e-6f);
    Step(4); // the first show ends and writes its full size ...
    Step(4); // ... and the second, ending last, leaves its own
    Testing::ExpectNear(Scale("Fade"), (Vector3{1.5f, 1.5f, 0.75f}), 1e-6f);
    EXPECT_EQ(Caption("Fade").Alpha(), 1);
}

TEST_F(TextEffects, OverlappingFadesLeaveTheValueOfTheOneThatEndsLast) {
    struct Case {
        const char* name;
        bool hideSecond; // show then hide half way, or hide then show half way
        float alpha;
    };
    for (const Case& c :
         std::vector<Case>{{"the hide ends last", true, 0}, {"the show ends last", false, 1}}) {
        c.hideSecond ? Fx("Fade").Show() : Fx("Fade").Hide();
        Step(4);
        c.hideSecond ? Fx("Fade").Hide() : Fx("Fade").Show();
        Step(4); // the first has ended
        Step(5);
        EXPECT_EQ(Caption("Fade").Alpha(), c.alpha) << c.name;
        Find("Fade").GetTransform().SetLocalScale({2, 2, 1});
    }
}

TEST_F(TextEffects, TheDoublePulsePeaksWithAZOfZeroAndRestsBetweenPulses) {
    Fx("Pulse").Show(); // shown at once: the loop waits 0.5 s, then pulses over 1 s
    struct Row {
        float seconds;
        Vector3 scale;
    };
    const std::vector<Row> table{
        {0.25f, {1, 1, 1}},           // the first rest
        {0.5f, {1, 1, 1}},            // pulse start, p = 0
        {0.625f, {1.1f, 1.1f, 0.5f}}, // half way up the first leg
        {0.75f, {1.2f, 1.2f, 0}},     // first peak
        {1.0f, {1.1f, 1.1f, 0}},      // the dip
        {1.25f, {1.2f, 1.2f, 0}},     // second peak
        {1.375f, {1.1f, 1.1f, 0.5f}},
        {1.5f, {1, 1, 1}}, // rest at exactly its own scale
        {1.875f, {1, 1, 1}},
        {2.25f, {1.2f, 1.2f, 0}}, // the next pulse's first peak: 0.5 s rest, then a quarter
    };
    float at = 0;
    for (const Row& r : table) {
        Step(static_cast<int>((r.seconds - at) / Dt + 0.5f));
        at = r.seconds;
        Testing::ExpectNear(Scale("Pulse"), r.scale, 1e-5f,
                            std::string("at ") + std::to_string(r.seconds) + " s");
    }
}

TEST_F(TextEffects, HidingMidPulseKeepsTheEnlargedScaleForTheNextShow) {
    Fx("Pulse").Show();
    Step(6); // 0.75 s: the first peak
    Testing::ExpectNear(Scale("Pulse"), (Vector3{1.2f, 1.2f, 0}), 1e-5f);
    Fx("Pulse").Hide();
    EXPECT_EQ(Caption("Pulse").Alpha(), 0);
    Step(16);
    Testing::ExpectNear(Scale("Pulse"), (Vector3{1.2f, 1.2f, 0}), 1e-5f,
                        std::string("the loop is stopped where it stood"));

    Fx("Pulse").Show();
    Step(6);
    // The new loop rests at the enlarged size and peaks above it.
    Testing::ExpectNear(Scale("Pulse"), (Vector3{1.4f, 1.4f, 0}), 1e-5f);
}

TEST_F(TextEffects, HidingBeforeAnyShowCompletedFadesNormally) {
    Find("Pulse").GetTransform().SetLocalScale({1, 1, 1});
    Fx("Fade").Hide(); // plain caption, nothing shown yet
    Fx("Pulse").Hide();
    EXPECT_EQ(Caption("Pulse").Alpha(), 0);
    Step(8);
    EXPECT_EQ(Caption("Fade").Alpha(), 0);
    Testing::ExpectNear(Scale("Pulse"), (Vector3{1, 1, 1}), 1e-6f);
}

TEST_F(TextEffects, ADurationOfZeroOnlyResetsTheScaleEachInterval) {
    Fx("Flat").Show();
    for (int i = 0; i < 12; ++i) {
        Find("Flat").GetTransform().SetLocalScale({3, 3, 3}); // anything set between cycles is put back
        Step(2);
        Testing::ExpectNear(Scale("Flat"), (Vector3{1, 1, 1}), 1e-6f,
                            std::string("cycle ") + std::to_string(i));
    }
}

TEST_F(TextEffects, TheBlinkPlaysOnlyWhileShownAndNeverByItself) {
    Platform::Animation& blink = *Find("Blink").GetComponent<Platform::Animation>();
    Step(8);
    EXPECT_FALSE(blink.IsPlaying()) << "automatic play was turned off at the start";
    EXPECT_EQ(Caption("Blink").Alpha(), 0);

    Fx("Blink").Show();
    Step(3);
    EXPECT_FALSE(blink.IsPlaying()) << "not before the show completes";
    Step(1); // 0.5 s: shown
    EXPECT_TRUE(blink.IsPlaying());
    Step(4); // half a second into the blink: its dip
    EXPECT_NEAR(Caption("Blink").Alpha(), 0.35f, 1e-4f);

    Fx("Blink").Hide();
    EXPECT_FALSE(blink.IsPlaying()) << "a hide stops it first";
    Step(4);
    EXPECT_EQ(Caption("Blink").Alpha(), 0);
}

TEST_F(TextEffects, AHideBeforeTheShowCompletesLeavesTheBlinkPlayingOnceTheShowEnds) {
    Platform::Animation& blink = *Find("Blink").GetComponent<Platform::Animation>();
    Fx("Blink").Show();
    Step(2);
    Fx("Blink").Hide(); // nothing plays yet: nothing to stop
    Step(2);            // the show ends and starts the blink
    EXPECT_TRUE(blink.IsPlaying());
    Step(8);
    EXPECT_TRUE(blink.IsPlaying()) << "until the next hide";
    Fx("Blink").Hide();
    EXPECT_FALSE(blink.IsPlaying());
}
