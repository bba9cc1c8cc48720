/*
 * Exercises the menu's dimming background, the sliding settings window and the on/off tint by
 * loading a small scene into a game world and stepping its clock by hand. Each test calls a
 * component, advances the world by fixed steps and reads alpha, tap blocking or position back from
 * the image and rect. Fades and slides run over game time, so a check made before any step sees
 * just what the call itself wrote. The fixture builds a new world for each test, and the tests
 * rely on the numbers in its scene JSON, such as a transition time of 1 second and a window width
 * of 600.
 */
#include "effects/BackgroundFX.h"
#include "effects/SettingsEnableStateFX.h"
#include "effects/SettingsOpenCloseFX.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Quillmere::MainMenu::SoundsAndVibrations::BackgroundFX;
using Quillmere::MainMenu::SoundsAndVibrations::SettingsOpenCloseFX;
using Quillmere::Settings::SettingsEnableStateFX;

namespace {

// Binary-exact steps, so fades land on their end times without rounding.
constexpr float Dt = 0.125f;
// Must equal `_darkAlpha` of Canvas/Dim in the scene JSON below, because the fade tests compare
// with it exactly.
constexpr float DarkAlpha = 0.8f;
// The x of Canvas/Window's `_sizeDelta`, in design pixels. A slide covers exactly this distance.
constexpr float WindowWidth = 600;

// Owns the asset folder and the world for one test. The helpers default to Canvas/Dim and
// Canvas/Window, the two objects whose effects take a second; the Instant objects have a time of
// zero and are named explicitly.
class PanelsScene : public testing::Test {
protected:
    PanelsScene() {
        _assets.Write("project.json", R"({"designResolution": [1080, 1920], "scenes": ["scenes/Panels.json"]})");
        // Some values here are chosen to differ from the state the effects should set at start.
        // Dim begins with alpha 0.9 and as a tap target, so a test can tell that both were
        // changed. Dim also comes after Play among the canvas's children and stretches over the
        // whole canvas, which lets it cover the button.
        _assets.Write("scenes/Panels.json", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Play", "components": [
                    {"type": "RectTransform", "_sizeDelta": [400, 400]},
                    {"type": "Image"}, {"type": "Button"}]},
                {"name": "Dim", "components": [
                    {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1]},
                    {"type": "Image", "_color": [0.2, 0.3, 0.4, 0.9], "_raycastTarget": true},
                    {"type": "BackgroundFX", "_darkAlpha": 0.8, "_sprite": "Canvas/Dim", "_transitionTime": 1}]},
                {"name": "InstantDim", "components": [
                    {"type": "Image", "_color": [1, 1, 1, 1]},
                    {"type": "BackgroundFX", "_darkAlpha": 0.5, "_sprite": "Canvas/InstantDim", "_transitionTime": 0}]},
                {"name": "Window", "components": [
                    {"type": "RectTransform", "_anchoredPosition": [100, 50], "_sizeDelta": [600, 800]},
                    {"type": "SettingsOpenCloseFX", "_window": "Canvas/Window", "_time": 1}]},
                {"name": "InstantWindow", "components": [
                    {"type": "RectTransform", "_anchoredPosition": [0, 0], "_sizeDelta": [300, 100]},
                    {"type": "SettingsOpenCloseFX", "_window": "Canvas/InstantWindow", "_time": 0}]},
                {"name": "Sound", "components": [
                    {"type": "Image", "_color": [0, 0, 0, 1]},
                    {"type": "SettingsEnableStateFX", "_enabled": [0.1, 0.9, 0.2, 1],
                     "_disabled": [0.6, 0.6, 0.6, 0.4], "_renderer": "Canvas/Sound"}]}]}]})");
        Testing::GameWorld::Options options;
        options.assets = _assets.Path();
        _world = std::make_unique<Testing::GameWorld>(options);
        // The world's engine holds the source, so this pointer is usable only while `_world`
        // lives.
        _input = &_world->Engine().Extension<Platform::Input>().MakeSource<Platform::ScriptedInputSource>();
        _world->LoadScene(0);
        // Half the design size: the canvas scale is 0.5, which the window's width must not pick up.
        _world->Scene().Extension<Platform::CameraSystem>().SetScreenSize({540, 960});
        // Test bodies therefore begin after the first frame, with the start state of the effects
        // already applied.
        _world->Step(1, Dt);
    }

    // The path must name an object in the JSON above, since the result is dereferenced directly.
    // The same goes for the component each helper below asks for.
    Platform::GameObject& Find(const char* path) { return *_world->Scene().Find(path); }
    Platform::Image& Img(const char* path) { return *Find(path).GetComponent<Platform::Image>(); }
    BackgroundFX& Dim() { return *Find("Canvas/Dim").GetComponent<BackgroundFX>(); }
    SettingsOpenCloseFX& Window(const char* path = "Canvas/Window") { return *Find(path).GetComponent<SettingsOpenCloseFX>(); }
    Platform::Vector2 WindowAt(const char* path = "Canvas/Window") {
        return Find(path).GetComponent<Platform::RectTransform>()->AnchoredPosition();
    }
    float Alpha(const char* path = "Canvas/Dim") { return Img(path).Color().a; }
    bool Catches(const char* path = "Canvas/Dim") { return Img(path).RaycastTarget(); }
    float Now() { return _world->Engine().GetClock().Time(); }
    // Compares red, green and blue with the scene's values and leaves out alpha, the one channel a
    // fade may change.
    void ExpectTintKept() {
        const Platform::Color c = Img("Canvas/Dim").Color();
        EXPECT_FLOAT_EQ(c.r, 0.2f);
        EXPECT_FLOAT_EQ(c.g, 0.3f);
        EXPECT_FLOAT_EQ(c.b, 0.4f);
    }
    // The middle of the 540 by 960 screen, where Play lies under Dim. Press and release each get
    // their own frame, so one tap uses 0.25 s of game time and moves any running fade along by
    // that much.
    void TapCentre() {
        _input->Press({270, 480});
        _world->Step(1, Dt);
        _input->Release();
        _world->Step(1, Dt);
    }

    // Declared before `_world` so that it is destroyed after it: the world is built on this
    // folder's path.
    Testing::TempDir _assets{"quillmere-panels"};
    std::unique_ptr<Testing::GameWorld> _world;
    Platform::ScriptedInputSource* _input = nullptr;
};

} // namespace

// With the design width the window goes from 100 to 100 - 600 = -500. A width scaled by the
// canvas's 0.5 would put it at -200 instead.
TEST_F(PanelsScene, StartsClearNoTapTargetAndHiddenOneWidthLeft) {
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Catches()) << "was a tap target in the scene";
    ExpectTintKept();
    EXPECT_TRUE(Window().Hidden());
    EXPECT_FLOAT_EQ(WindowAt().x, 100 - WindowWidth) << "the width is in design pixels, not screen pixels";
    EXPECT_FLOAT_EQ(WindowAt().y, 50);
}

TEST_F(PanelsScene, FadesAreLinearOnTheGameClockAndBlockTapsUntilClear) {
    struct Fade {
        const char* name;
        bool dark;
    };
    // The order matters: each fade begins at the alpha the one before it ended on, and the second
    // pair shows that a finished fade can be run again.
    for (const Fade fade : {Fade{"dark", true}, Fade{"whiten", false}, Fade{"dark again", true}, Fade{"whiten again", false}}) {
        SCOPED_TRACE(fade.name);
        const float start = Now();
        fade.dark ? Dim().GoDark() : Dim().Whiten();
        // The first step writes the start value whatever was shown before.
        EXPECT_FLOAT_EQ(Alpha(), fade.dark ? 0.0f : DarkAlpha);
        EXPECT_TRUE(Catches()) << "taps are blocked from the start of a darkening and through a whitening";
        // Eight steps of 0.125 s make up the whole second, and the ninth checks that the end value
        // holds. At frame 3, p is 0.375, so a darkening shows 0.3 and a whitening 0.5.
        for (int frame = 1; frame <= 9; ++frame) {
            _world->Step(1, Dt);
            const float p = std::clamp((Now() - start) / 1.0f, 0.0f, 1.0f);
            EXPECT_NEAR(Alpha(), fade.dark ? p * DarkAlpha : (1 - p) * DarkAlpha, 1e-5f) << "frame " << frame;
            // At frame 8 p is exactly 1, so a whitening has to release taps in the same frame in
            // which it becomes clear.
            EXPECT_EQ(Catches(), fade.dark || p < 1) << "frame " << frame;
            ExpectTintKept();
        }
        EXPECT_EQ(Alpha(), fade.dark ? DarkAlpha : 0.0f) << "ends exactly on the target";
    }
}

TEST_F(PanelsScene, WhileDarkTheButtonBehindGetsNoTaps) {
    int clicks = 0;
    auto listening = Find("Canvas/Play").GetComponent<Platform::Button>()->AddListener([&] { ++clicks; });
    TapCentre();
    ASSERT_EQ(clicks, 1) << "reachable while clear";
    Dim().GoDark();
    // The tap takes only a quarter of the one-second fade, so taps are already blocked while the
    // background is still darkening.
    TapCentre();
    EXPECT_EQ(clicks, 1);
    Dim().Whiten();
    TapCentre();
    EXPECT_EQ(clicks, 1) << "still blocked while the whitening runs";
    // The tap above used 0.25 s of the whitening; another full second carries it past its end.
    _world->StepSeconds(1, Dt);
    TapCentre();
    EXPECT_EQ(clicks, 2);
}

// No step is made between the calls and the checks, so a fade that waited even one frame for its
// end value would fail here.
TEST_F(PanelsScene, AZeroTransitionTimeFinishesInsideTheCall) {
    BackgroundFX& instant = *Find("Canvas/InstantDim").GetComponent<BackgroundFX>();
    instant.GoDark();
    EXPECT_EQ(Alpha("Canvas/InstantDim"), 0.5f);
    EXPECT_TRUE(Catches("Canvas/InstantDim"));
    instant.Whiten();
    EXPECT_EQ(Alpha("Canvas/InstantDim"), 0.0f);
    EXPECT_FALSE(Catches("Canvas/InstantDim"));
}

TEST_F(PanelsScene, ImmediateCallsSetAlphaAndTapTargetAtOnce) {
    Dim().GoDarkImmediate();
    EXPECT_EQ(Alpha(), DarkAlpha);
    EXPECT_TRUE(Catches());
    ExpectTintKept();
    Dim().WhitenImmediate();
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Catches());
    ExpectTintKept();
}

// The second fade starts 0.5 s after the first, so the first ends at 1 s and the second at 1.5 s.
// The three blocks of four steps stop at the overlap's start, the first end and the second end.
TEST_F(PanelsScene, OverlappingFadesRunToTheirOwnEndsAndTheLastOneWins) {
    struct Case {
        const char* name;
        bool darkFirst;
        float finalAlpha;
        bool finalCatches;
    };
    for (const Case c : {Case{"dark then whiten", true, 0.0f, false}, Case{"whiten then dark", false, DarkAlpha, false}}) {
        SCOPED_TRACE(c.name);
        // Brings both cases to the same clear state, as the second would otherwise inherit what
        // the first left.
        Dim().WhitenImmediate();
        c.darkFirst ? Dim().GoDark() : Dim().Whiten();
        _world->Step(4, Dt);
        c.darkFirst ? Dim().Whiten() : Dim().GoDark();
        _world->Step(4, Dt);
        // The first fade has just ended.
        EXPECT_EQ(Catches(), c.darkFirst) << "the whitening's end is the only thing that clears the flag";
        _world->Step(4, Dt);
        EXPECT_EQ(Alpha(), c.finalAlpha);
        EXPECT_EQ(Catches(), c.finalCatches);
    }
}

TEST_F(PanelsScene, FadesHoldStillWhileTheTimeScaleIsZero) {
    Dim().GoDark();
    _world->Step(4, Dt);
    const float held = Alpha();
    EXPECT_NEAR(held, 0.5f * DarkAlpha, 1e-5f);
    _world->Engine().SetTimeScale(0);
    // 20 steps would be 2.5 s at normal speed, more than enough to finish the fade. Once the scale
    // is back at 1, the remaining half still needs its four steps.
    _world->Step(20, Dt);
    EXPECT_EQ(Alpha(), held);
    _world->Engine().SetTimeScale(1);
    _world->Step(4, Dt);
    EXPECT_EQ(Alpha(), DarkAlpha);
}

// The window goes from -500 to 100, back to -500, to 100 again and then to 700. A slide adds or
// subtracts one width from the position at the call, with no fixed shown or hidden place.
TEST_F(PanelsScene, SlidesMoveOneWidthLinearlyFromWhereverTheWindowIs) {
    const float hiddenX = WindowAt().x;
    struct Slide {
        bool show;
        float fromX;
    };
    for (const Slide s : {Slide{true, hiddenX}, Slide{false, hiddenX + WindowWidth}, Slide{true, hiddenX},
                          Slide{true, hiddenX + WindowWidth}}) {
        SCOPED_TRACE(s.show ? "show" : "hide");
        const float start = Now();
        s.show ? Window().Show() : Window().Hide();
        // The flag changes in the call itself, before the window has moved.
        EXPECT_EQ(Window().Hidden(), !s.show);
        EXPECT_FLOAT_EQ(WindowAt().x, s.fromX);
        const float dir = s.show ? 1.0f : -1.0f;
        for (int frame = 1; frame <= 9; ++frame) {
            _world->Step(1, Dt);
            const float p = std::clamp(Now() - start, 0.0f, 1.0f);
            EXPECT_NEAR(WindowAt().x, s.fromX + dir * WindowWidth * p, 1e-3f) << "frame " << frame;
            EXPECT_FLOAT_EQ(WindowAt().y, 50);
        }
        EXPECT_EQ(WindowAt().x, s.fromX + dir * WindowWidth);
    }
    EXPECT_EQ(WindowAt().x, hiddenX + 2 * WindowWidth) << "two shows in a row go two widths right";
}

// The show has brought the window from -500 to -200 when the hide starts, so the hide aims for
// -200 - 600 = -800. Four steps later the show's own second is over, and its target of 100 must
// not survive the hide's last four steps.
TEST_F(PanelsScene, HideDuringAHalfwayShowEndsHalfAWidthLeftOfHidden) {
    const float hiddenX = WindowAt().x;
    Window().Show();
    _world->Step(4, Dt);
    Window().Hide();
    EXPECT_TRUE(Window().Hidden());
    _world->Step(4, Dt);
    _world->Step(4, Dt);
    EXPECT_EQ(WindowAt().x, hiddenX - WindowWidth / 2);
}

// The 300-wide window starts at 0 - 300 = -300 and a show returns it to 0. `HideImmediately` then
// moves it by the width passed in, 42, and not by its own 300.
TEST_F(PanelsScene, AZeroSlideTimeMovesInsideTheCallAndHideImmediatelyTakesAnyWidth) {
    EXPECT_FLOAT_EQ(WindowAt("Canvas/InstantWindow").x, -300);
    Window("Canvas/InstantWindow").Show();
    EXPECT_EQ(WindowAt("Canvas/InstantWindow").x, 0.0f);
    Window("Canvas/InstantWindow").HideImmediately(42);
    EXPECT_TRUE(Window("Canvas/InstantWindow").Hidden());
    EXPECT_EQ(WindowAt("Canvas/InstantWindow").x, -42.0f);
    EXPECT_EQ(WindowAt("Canvas/InstantWindow").y, 0.0f);
}

// The scene gives the image black at full alpha, which is neither tint, so the first call has to
// write a visible change. The repeated `ShowDisabled` shows that a second call does not alter the
// result.
TEST_F(PanelsScene, ToggleTintsWriteAllFourChannelsAndTheLastCallWins) {
    SettingsEnableStateFX& toggle = *Find("Canvas/Sound").GetComponent<SettingsEnableStateFX>();
    const Platform::Color on{0.1f, 0.9f, 0.2f, 1};
    const Platform::Color off{0.6f, 0.6f, 0.6f, 0.4f};
    toggle.ShowDisabled();
    EXPECT_EQ(Img("Canvas/Sound").Color(), off);
    toggle.ShowEnabled();
    EXPECT_EQ(Img("Canvas/Sound").Color(), on);
    toggle.ShowDisabled();
    toggle.ShowDisabled();
    EXPECT_EQ(Img("Canvas/Sound").Color(), off);
}
