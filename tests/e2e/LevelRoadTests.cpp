// The shipped game played as a player plays it: only pointer presses, moves and releases at screen
// points, on the shipped scene, headless, with a fixed seed. The start, the talking, the prompt, the
// entrance, steering, a win with its perfume, photo and coins, the next monster; a loss and its retry;
// the settings panel at every stage of the level; a restart on the same data folder.

#include "flow/BarbersPresenter.h"
#include "flow/BeardPresenter.h"
#include "flow/GameplayPresenter.h"
#include "flow/SettingsPresenter.h"
#include "flow/StartPresenter.h"
#include "flow/WinPresenter.h"
#include "goal/Hairs.h"
#include "goal/Shavable.h"
#include "monster/CameraInMenu.h"
#include "monster/MonsterInMenu.h"
#include "monster/MonsterView.h"
#include "perfume/DraggablePerfume.h"
#include "perfume/PerfumeTooltipPresenter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/physics/Collider2D.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Borders.h"
#include "player/Rotation.h"
#include "support/GameWorld.h"
#include "support/TempDir.h"
#include "support/LevelRoad.h"
#include "autoplay/ShavingBot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Platform;
using Platform::Key;
using Quillmere::Rotation;
using Quillmere::MainMenu::CameraInMenu;
using Quillmere::MainMenu::DraggablePerfume;
using Quillmere::MainMenu::MonsterView;
using Quillmere::MainMenu::StartPresenter;
using Quillmere::MainMenu::WinPresenter;
using Quillmere::Presenters::BarbersPresenter;
using Quillmere::Presenters::BeardPresenter;
using Quillmere::Presenters::GameplayPresenter;
using Quillmere::Presenters::SettingsPresenter;

namespace {
constexpr float Delta = 1.0f / 60.0f;
using Road = Testing::LevelRoad;
} // namespace

TEST(LevelRoad, FromTheStartButtonToTheLanding) {
    Road r;
    EXPECT_FALSE(r.S().Find("ReplacerMonster")) << "the placeholder goes when the real monster comes";
    EXPECT_TRUE(r.Active("Canvas/Start"));
    EXPECT_FALSE(r.MonsterPart("Bubble").ActiveSelf());
    EXPECT_FALSE(r.Goal().Shavables().front()->GetGameObject().GetComponent<SpriteRenderer>()->Enabled())
        << "hairs hide until the entrance";
    const int pulses = r.Pulses();

    r.Click("Canvas/Start");
    EXPECT_EQ(r.Started("click.wav"), 1);
    EXPECT_EQ(r.Pulses(), pulses + 1);
    EXPECT_EQ(r.Started("talk.wav"), 1);
    EXPECT_FALSE(r.Active("Canvas/Start"));
    EXPECT_FALSE(r.Active("Canvas/Settings")) << "hidden for the talking and the entrance";
    EXPECT_TRUE(r.MonsterPart("Bubble").ActiveSelf());

    // A finger already down before the prompt counts in the prompt's first frame, in the upper part too.
    r.StepSeconds(1.8);
    EXPECT_EQ(r.TextAlpha("Canvas/TapToShave"), 0);
    r.Press(r.ScreenAtViewport(0.5f, 0.9f));
    EXPECT_FALSE(r.One<BeardPresenter>().WaitingForTouch()) << "the prompt is not up yet";
    ASSERT_TRUE(r.StepUntil([&] { return r.Started("click.wav") == 2; }, 0.5)) << "the held press counts";
    const double touched = r.Now();
    r.Release();
    EXPECT_FALSE(r.One<BeardPresenter>().WaitingForTouch());

    // The highlight, then the entrance: the level-start shot, 0.5 s, the shaved look and the hairs, 1 s,
    // the flight with its cry once past half-way, the landing.
    ASSERT_TRUE(r.StepUntil([&] { return r.World().Log().Contains("[CameraInMenu] Camera start following levels start"); }, 2));
    EXPECT_NEAR(r.Now() - touched, 1.0, 0.05) << "the highlight time";
    const std::filesystem::path unshaved = r.FaceSprite();
    r.StepSeconds(0.55);
    EXPECT_NE(r.FaceSprite(), unshaved) << "the shaved look";
    EXPECT_TRUE(r.Goal().Shavables().front()->GetGameObject().GetComponent<SpriteRenderer>()->Enabled());
    EXPECT_TRUE(r.MonsterPart("Bubble").ActiveSelf()) << "the bubble stays up until the flight";
    r.StepSeconds(1.0);
    EXPECT_FALSE(r.MonsterPart("Bubble").ActiveSelf());
    EXPECT_FALSE(r.Get("Barbers/Left").GetComponent<Collider2D>()->Enabled()) << "colliders off in flight";
    ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 2));
    EXPECT_EQ(r.Started("whee.wav"), 1) << "one cry per flight";
    EXPECT_EQ(r.Started("land.wav"), 1);
    EXPECT_EQ(r.Started("blip.wav"), 1) << "play starts with the moving-off sound";
    EXPECT_TRUE(r.Get("Barbers/Left").GetComponent<Collider2D>()->Enabled());
    EXPECT_TRUE(r.Active("Canvas/Settings"));
    EXPECT_TRUE(r.One<CameraInMenu>().PlayerSpectatingNow());
    EXPECT_TRUE(r.World().Log().Contains("[CameraInMenu] Camera moving to player"));
    const Vector3 landed = r.Get("Barbers").GetTransform().Position();
    const Vector3 onFace = r.One<BarbersPresenter>().PositionOnFace();
    EXPECT_NEAR(landed.x, onFace.x, 0.2f);
    EXPECT_NEAR(landed.y, onFace.y, 0.2f);
}

// A touch screen's quick tap (down and up between two frames) is a tap at the prompt as at the start
// button and in play, wherever it lands.
TEST(LevelRoad, AQuickTapWithinOneFrameStartsEveryStage) {
    Road r;
    r.QuickTap(r.UiCentre("Canvas/Start"));
    EXPECT_EQ(r.Started("talk.wav"), 1) << "the start button";
    ASSERT_TRUE(r.StepUntil([&] { return r.One<BeardPresenter>().WaitingForTouch(); }, 3));
    r.Step(10);
    const int clicks = r.Started("click.wav");
    r.QuickTap(r.ScreenAtViewport(0.5f, 0.9f));
    EXPECT_FALSE(r.One<BeardPresenter>().WaitingForTouch()) << "the prompt took the quick tap";
    EXPECT_EQ(r.Started("click.wav"), clicks + 1);
    ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 5)) << "and the barbers came";
    const auto before = r.Orbit().Direction();
    r.QuickTap(r.ScreenAtViewport(0.5f, 0.2f));
    EXPECT_NE(r.Orbit().Direction(), before) << "steering";
}

namespace {
bool Overlap(Bounds2D a, Bounds2D b) {
    return a.max.x > b.min.x && a.min.x < b.max.x && a.max.y > b.min.y && a.min.y < b.max.y;
}
// A world sprite's bounds on the screen, in pixels with y up, as the main camera shows them now.
Bounds2D OnScreen(Road& r, const SpriteRenderer& sprite) {
    const Bounds2D w = sprite.WorldBounds();
    const Vector2 a = r.ScreenOf({w.min.x, w.min.y, 0});
    const Vector2 b = r.ScreenOf({w.max.x, w.max.y, 0});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}
} // namespace

// The level's captions where they read, on a phone, two taller ones, a squarer tablet and a landscape
// window: the prompt on the wall, clear of the face and above the curtain's rod (dark on the red it
// would not read); the perfume caption in the close-up clear of the face's frame, horns and all, and of
// the coin counter, inside the screen.
TEST(LevelRoad, TheCaptionsClearTheFaceAndTheCurtainAtEveryShape) {
    for (const Vector2 shape : {Vector2{540, 960}, Vector2{1080, 2220}, Vector2{1170, 2532}, Vector2{768, 1000}, Vector2{960, 540}}) {
        SCOPED_TRACE(std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y)));
        Testing::LevelRoad::Settings settings;
        settings.screen = shape;
        Road r(settings);
        const Bounds2D screen{{0, 0}, shape};
        const auto ui = [&](const char* path) { return r.Get(path).GetComponent<RectTransform>()->DrawnRect(); };
        const auto inside = [&](Bounds2D b) { return screen.Contains(b.min) && screen.Contains(b.max); };

        r.Click("Canvas/Start");
        ASSERT_TRUE(r.StepUntil([&] { return r.One<BeardPresenter>().WaitingForTouch(); }, 3));
        const Bounds2D prompt = ui("Canvas/TapToShave");
        EXPECT_TRUE(inside(prompt));
        const SpriteRenderer& face = *r.Monster().Goal()->GetGameObject().GetComponent<SpriteRenderer>();
        const Bounds2D curtain = OnScreen(r, *r.Get("Curtain").GetComponent<SpriteRenderer>());
        // The glyphs fill the middle of the caption's rect; the face's frame has room about the face.
        const Bounds2D glyphs{{prompt.min.x, prompt.Center().y - prompt.Size().y / 4},
                              {prompt.max.x, prompt.Center().y + prompt.Size().y / 4}};
        EXPECT_GT(glyphs.min.y, curtain.max.y) << "on the curtain";
        const Bounds2D faceNow = OnScreen(r, face);
        EXPECT_LT(glyphs.max.y, faceNow.min.y + faceNow.Size().y * 0.05f) << "on the face";

        r.TapViewport(0.5f, 0.9f);
        ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 5));
        ASSERT_EQ(r.ShaveEverything(), "");
        ASSERT_TRUE(r.StepUntil([&] { return r.TextAlpha("Canvas/ChooseAPerfume") == 1; }, 5));
        r.StepSeconds(1.5); // the close-up settled
        const Bounds2D caption = ui("Canvas/ChooseAPerfume");
        EXPECT_TRUE(inside(caption));
        EXPECT_FALSE(Overlap(caption, OnScreen(r, face))) << "on the face's frame";
        EXPECT_FALSE(Overlap(caption, ui("Canvas/Coins"))) << "on the coins";
    }
}

TEST(LevelRoad, TapsSteerOnlyBelowSevenTenthsOnlyOnThePressFrameAndNotThroughTheUi) {
    Road r;
    ASSERT_TRUE(r.StartAndLand());
    Rotation& orbit = r.Orbit();
    struct Row {
        const char* what;
        Vector2 viewport;
        bool steers;
    };
    const Row rows[] = {
        {"low", {0.5f, 0.2f}, true},
        {"just below 0.7", {0.5f, 0.69f}, true},
        {"at 0.7", {0.5f, 0.7f}, false},
        {"top", {0.5f, 0.95f}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto before = orbit.Direction();
        const int blips = r.Started("blip.wav");
        r.Press(r.ScreenAtViewport(row.viewport.x, row.viewport.y));
        EXPECT_EQ(orbit.Direction() != before, row.steers);
        r.Step(20); // held: counts once
        r.Release();
        EXPECT_EQ(r.Started("blip.wav") - blips, row.steers ? 1 : 0);
        EXPECT_EQ(orbit.Direction() != before, row.steers);
        if (!r.Orbit().IsOrbiting()) {
            GTEST_SKIP() << "a tap landed on a border";
        }
    }
    // The settings button catches its press: the panel opens, the orbit does not turn.
    const auto before = orbit.Direction();
    r.Click("Canvas/Settings");
    EXPECT_TRUE(r.One<SettingsPresenter>().IsOpen());
    EXPECT_FALSE(orbit.IsOrbiting()) << "paused by the panel";
    r.TapViewport(0.5f, 0.2f);
    EXPECT_EQ(orbit.Direction(), before) << "no steering while the panel is open";
    r.Click("Canvas/SettingsPanel/Window/Close");
    r.StepSeconds(0.4);
    EXPECT_TRUE(orbit.IsOrbiting());
    r.TapViewport(0.5f, 0.2f);
    EXPECT_NE(orbit.Direction(), before) << "steering again once closed";
}

// The win in its order, the perfume, the photo, the coins (balance 100, three insects, reward 50:
// 130 at completion, then 131, 133, 136, ... 180), the tap to go on and the second monster.
TEST(LevelRoad, AWonLevelEndsWithPerfumePhotoAndCoinsAndTheTapLoadsTheNextMonster) {
    Testing::TempDir data;
    Road r(data.Path());
    const std::filesystem::path firstFace = r.FaceSprite();
    ASSERT_TRUE(r.StartAndLand());
    const int pulses = r.Pulses();
    std::vector<std::string> order;
    auto completed = r.Goal().Completed().Subscribe([&] {
        order.push_back("completed");
        EXPECT_FALSE(r.One<GameplayPresenter>().ControlEnabled()) << "control goes before the win runs";
    });
    ASSERT_EQ(r.ShaveEverything(), "");
    ASSERT_EQ(order.size(), 1u);
    EXPECT_GE(r.Pulses(), pulses + 1);
    EXPECT_EQ(r.Started("win.wav"), 1);
    EXPECT_FALSE(r.Orbit().IsOrbiting());
    EXPECT_FALSE(r.One<CameraInMenu>().PlayerSpectatingNow());
    EXPECT_FALSE(r.Active("Canvas/Settings"));
    EXPECT_EQ(PlayerPrefs(data.Path()).GetInt("Level"), 2) << "saved at once";
    EXPECT_TRUE(r.Active("Perfumes"));
    EXPECT_TRUE(r.World().Prefs().HasKey("TooltipShown")) << "the first win shows the drag hint";
    EXPECT_EQ(r.Text("Canvas/Coins/Counter"), "130");
    EXPECT_EQ(PlayerPrefs(data.Path()).GetInt("Money"), 130) << "the insects are stored at completion";

    // Taps now do nothing; the barbers glide back behind the curtain.
    const auto direction = r.Orbit().Direction();
    r.TapViewport(0.5f, 0.2f);
    EXPECT_EQ(r.Orbit().Direction(), direction);
    r.StepSeconds(1.1);
    const Vector3 curtain = r.One<BarbersPresenter>().BehindCurtain();
    EXPECT_NEAR(r.Get("Barbers").GetTransform().Position().y, curtain.y, 0.2f);

    // A bottle let go short of the face springs back and chooses nothing.
    GameObject& gold = r.Get("Perfumes/Gold");
    const Vector3 rest = gold.GetTransform().Position();
    r.Drag(rest, rest + Vector3{0.3f, 0.4f, 0});
    EXPECT_EQ(r.Started("spray.wav"), 0);
    EXPECT_EQ(gold.GetTransform().Position(), rest);
    EXPECT_TRUE(r.Active("Perfumes"));

    const Color goldColour = gold.GetComponent<DraggablePerfume>()->GetColor();
    r.Drag(rest, r.Get("Perfumes/DropZone").GetTransform().Position());
    EXPECT_EQ(r.Started("spray.wav"), 1);
    EXPECT_FALSE(r.Active("Perfumes"));
    const Color cloud = r.Get("Cloud").GetComponent<SpriteRenderer>()->GetColor();
    EXPECT_NEAR(cloud.r, goldColour.r, 1e-3f);
    EXPECT_NEAR(cloud.g, goldColour.g, 1e-3f);
    EXPECT_NEAR(cloud.b, goldColour.b, 1e-3f);
    const std::filesystem::path shaved = r.FaceSprite();
    ASSERT_TRUE(r.StepUntil([&] { return r.FaceSprite() != shaved; }, 1.5)) << "the cloud's hiding makes it happy";
    ASSERT_TRUE(r.StepUntil([&] { return r.Started("joy.wav") == 1; }, 0.2));
    ASSERT_TRUE(r.StepUntil([&] { return r.Started("shutter.wav") == 1; }, 2));
    r.StepSeconds(0.35);
    EXPECT_TRUE(r.MonsterPart("Photos").ActiveSelf());
    EXPECT_FALSE(r.Goal().GetGameObject().GetComponent<SpriteRenderer>()->Enabled()) << "the photos replace it";

    // The reward counts up on the counter from the balance, from the frame the display comes up.
    EXPECT_EQ(r.Text("Canvas/Coins/Counter"), "130");
    ASSERT_TRUE(r.StepUntil([&] { return r.Active("Canvas/Reward"); }, 2));
    std::vector<std::string> shown{r.Text("Canvas/Coins/Counter")};
    for (int frame = 0; frame < 120; ++frame) {
        r.Step();
        const std::string now = r.Text("Canvas/Coins/Counter");
        if (now != shown.back()) {
            shown.push_back(now);
        }
    }
    const std::vector<std::string> expected{"131", "133", "136", "140", "145", "151", "158", "166", "175", "180"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(PlayerPrefs(data.Path()).GetInt("Money"), 180);

    ASSERT_TRUE(r.StepUntil([&] { return r.One<WinPresenter>().ListeningForClicks(); }, 2));
    EXPECT_TRUE(r.Active("Canvas/Settings"));
    EXPECT_GT(r.TextAlpha("Canvas/TapToGoNext"), 0);

    // Only a press in the lower 70 % goes on.
    r.TapViewport(0.5f, 0.85f);
    EXPECT_FALSE(r.One<WinPresenter>().LoadStarted());
    Scene* first = &r.S();
    r.TapViewport(0.5f, 0.3f);
    EXPECT_TRUE(r.One<WinPresenter>().LoadStarted());
    r.StepSeconds(0.1);
    EXPECT_FALSE(r.Active("Canvas/Loading"));
    r.StepSeconds(0.15);
    EXPECT_TRUE(r.Active("Canvas/Loading")) << "after 0.2 s";
    ASSERT_TRUE(r.StepUntilTheSceneIsReplaced(first)) << "the scene reloads";
    r.Step();
    EXPECT_NE(r.FaceSprite(), firstFace) << "the second monster";
    EXPECT_EQ(r.Text("Canvas/Coins/Counter"), "180");
    EXPECT_EQ(r.World().Prefs().GetInt("Level"), 2);
    EXPECT_TRUE(r.Active("Canvas/Start"));
}

// The losing tap: the loss in its order, the game-over screen, the retry 0.7 s + the delay later, every
// hair and the count back, the pending coins forfeited; several losses behave like one.
TEST(LevelRoad, ALossShowsGameOverAndTheRetryReplaysInPlaceAsOftenAsNeeded) {
    Road r;
    ASSERT_TRUE(r.StartAndLand());
    Scene* scene = &r.S();
    const int hairs = static_cast<int>(r.Goal().Shavables().size());
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        // A few cuts first, insects among them where the bot passes them.
        {
            auto bot = r.Bot();
            for (int frame = 0; frame < 240 && r.Goal().HairsCountdown() > hairs - 5; ++frame) {
                bot.Decide(Delta);
                r.Step();
            }
        }
        const int looses = r.Started("lose.wav");
        std::vector<std::string> order;
        auto lost = r.Monster().Borders()->Lost().Subscribe([&] {
            order.push_back("lost");
            EXPECT_FALSE(r.One<GameplayPresenter>().ControlEnabled()) << "control goes first";
        });
        ASSERT_TRUE(r.LoseOnce());
        const double at = r.Now();
        ASSERT_EQ(order.size(), 1u);
        EXPECT_EQ(r.Started("lose.wav"), looses + 1);
        EXPECT_FALSE(r.Orbit().IsOrbiting());
        EXPECT_FALSE(r.One<CameraInMenu>().PlayerSpectatingNow());
        EXPECT_EQ(r.Text("Canvas/Coins/Counter"), "100") << "pending coins forfeited";
        EXPECT_FALSE(r.Active("Canvas/Retry"));
        ASSERT_TRUE(r.StepUntil([&] { return r.Active("Canvas/Retry"); }, 3));
        EXPECT_NEAR(r.Now() - at, 0.7 + 0.5, 0.05);
        EXPECT_GT(r.TextAlpha("Canvas/GameOver"), 0);
        EXPECT_LT(r.Get("Barbers").GetTransform().Position().y, r.One<BarbersPresenter>().PositionOnFace().y - 1)
            << "the barbers fell";
        // Taps between the loss and the next landing do not steer.
        const auto direction = r.Orbit().Direction();
        r.TapViewport(0.5f, 0.2f);
        EXPECT_EQ(r.Orbit().Direction(), direction);

        r.Click("Canvas/Retry");
        EXPECT_FALSE(r.Active("Canvas/Retry"));
        EXPECT_EQ(r.Goal().HairsCountdown(), hairs);
        for (const auto& hair : r.Goal().Shavables()) {
            EXPECT_FALSE(hair->IsShaved());
        }
        r.TapViewport(0.5f, 0.2f);
        EXPECT_EQ(r.Orbit().Direction(), direction) << "not during the flight in";
        ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 4)) << "the barbers fly in again";
        EXPECT_EQ(r.TextAlpha("Canvas/GameOver"), 0);
    }
    EXPECT_EQ(&r.S(), scene) << "retries never reload";
    EXPECT_EQ(r.World().Prefs().GetInt("Money"), 100);
    ASSERT_EQ(r.ShaveEverything(), "");
    EXPECT_EQ(r.World().Prefs().GetInt("Money"), 130) << "the winning attempt's insects only";
}

namespace {
bool Green(Road& r, const std::string& toggle) {
    return r.Get(toggle).GetComponent<Image>()->Color().g > 0.9f;
}
constexpr const char* SoundToggle = "Canvas/SettingsPanel/Window/Sound";
constexpr const char* VibrationToggle = "Canvas/SettingsPanel/Window/Vibration";
constexpr const char* CloseButton = "Canvas/SettingsPanel/Window/Close";
} // namespace

// The panel before the start pauses nothing; its toggles store the switches at once, tint at once, and
// click or pulse by the new state; a restart finds them.
TEST(LevelRoad, TheSettingsPanelsTogglesStoreTintAndAnswerByTheNewState) {
    Testing::TempDir data;
    {
        Road r(data.Path());
        EXPECT_TRUE(Green(r, SoundToggle));
        EXPECT_TRUE(Green(r, VibrationToggle));
        r.Click("Canvas/Settings");
        EXPECT_TRUE(r.One<SettingsPresenter>().IsOpen());
        EXPECT_FALSE(r.Active("Canvas/Settings"));
        r.StepSeconds(0.4);

        // The close button clicks like every button: the sound and, vibration on, the pulse.
        int pulses = r.Pulses();
        int clicks = r.Started("click.wav");
        r.Click(CloseButton);
        EXPECT_FALSE(r.One<SettingsPresenter>().IsOpen());
        EXPECT_EQ(r.Started("click.wav"), clicks + 1) << "the close button clicks";
        EXPECT_EQ(r.Pulses(), pulses + 1);
        r.StepSeconds(0.4);
        r.Click("Canvas/Settings");
        r.StepSeconds(0.4);

        clicks = r.Started("click.wav");
        r.Click(SoundToggle);
        EXPECT_EQ(PlayerPrefs(data.Path()).GetInt("Sounds"), 0);
        EXPECT_EQ(r.Started("click.wav"), clicks) << "switching sound off is silent";
        EXPECT_FALSE(Green(r, SoundToggle));
        r.Click(SoundToggle);
        EXPECT_EQ(PlayerPrefs(data.Path()).GetInt("Sounds"), 1);
        EXPECT_EQ(r.Started("click.wav"), clicks + 1) << "switching it on clicks";
        EXPECT_TRUE(Green(r, SoundToggle));

        pulses = r.Pulses();
        r.Click(VibrationToggle);
        EXPECT_EQ(PlayerPrefs(data.Path()).GetInt("Vibrations"), 0);
        EXPECT_EQ(r.Pulses(), pulses) << "switching vibration off gives none";
        EXPECT_FALSE(Green(r, VibrationToggle));
        r.Click(SoundToggle); // sound off too, for the restart
        pulses = r.Pulses();
        r.Click(CloseButton);
        EXPECT_EQ(r.Pulses(), pulses) << "vibration is off: the close button's click gives no pulse";
        r.StepSeconds(0.4);
        EXPECT_TRUE(r.Active("Canvas/Settings"));
        EXPECT_FALSE(r.One<SettingsPresenter>().IsOpen());
        // A second close with no open between (the layout rules it out; a quick finger on the sliding
        // button need not): the window stays where one close put it.
        auto& panel = *r.Get("Canvas/SettingsPanel").GetComponent<RectTransform>();
        const Vector2 closedAt = panel.AnchoredPosition();
        r.Get(CloseButton).GetComponent<Button>()->OnClick().Invoke();
        r.StepSeconds(0.4);
        EXPECT_EQ(panel.AnchoredPosition().x, closedAt.x);
        EXPECT_TRUE(r.Active("Canvas/Settings"));
        // Nothing was paused: the start still works, silently now.
        r.Click("Canvas/Start");
        EXPECT_EQ(r.Started("talk.wav"), 0);
        EXPECT_TRUE(r.MonsterPart("Bubble").ActiveSelf());
    }
    Road again(data.Path());
    EXPECT_FALSE(Green(again, SoundToggle));
    EXPECT_FALSE(Green(again, VibrationToggle));
    EXPECT_EQ(again.Pulses(), 0) << "no start pulse with vibration off";
    again.Click("Canvas/Settings");
    again.StepSeconds(0.4);
    const int pulses = again.Pulses();
    again.Click(VibrationToggle);
    EXPECT_EQ(again.Pulses(), pulses + 2) << "the click's pulse and the toggle's own";
}

// The desktop's keys go through the pointer and the panel's buttons: Space (or Enter) is a tap in the
// lower part: the prompt, a steer, the way on after the win; Escape clicks the settings button or the
// close button, only while it is there to click; M presses the sound toggle, panel open or not.
TEST(LevelRoad, DesktopKeysPlayAsTapsAndClicks) {
    Testing::TempDir data;
    Road r(data.Path());
    int clicks = r.Started("click.wav");
    r.KeyTap(Key::Escape);
    EXPECT_TRUE(r.One<SettingsPresenter>().IsOpen());
    EXPECT_EQ(r.Started("click.wav"), ++clicks) << "the settings button's click";
    r.StepSeconds(0.4);
    r.KeyTap(Key::M);
    EXPECT_EQ(PlayerPrefs(data.Path()).GetInt("Sounds"), 0);
    EXPECT_FALSE(Green(r, SoundToggle));
    EXPECT_EQ(r.Started("click.wav"), clicks) << "switched off: silent";
    r.KeyTap(Key::Escape);
    EXPECT_FALSE(r.One<SettingsPresenter>().IsOpen());
    r.StepSeconds(0.4);
    r.KeyTap(Key::M); // closed, M still switches
    EXPECT_EQ(PlayerPrefs(data.Path()).GetInt("Sounds"), 1);
    EXPECT_TRUE(Green(r, SoundToggle));
    EXPECT_EQ(r.Started("click.wav"), ++clicks) << "switched on: the click";

    r.Click("Canvas/Start");
    ++clicks;
    r.KeyTap(Key::Escape);
    EXPECT_FALSE(r.One<SettingsPresenter>().IsOpen()) << "the settings button is away while the monster talks";
    ASSERT_TRUE(r.StepUntil([&] { return r.One<BeardPresenter>().WaitingForTouch(); }, 3));
    r.KeyTap(Key::Space);
    EXPECT_FALSE(r.One<BeardPresenter>().WaitingForTouch()) << "the prompt took Space";
    EXPECT_EQ(r.Started("click.wav"), ++clicks);
    ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 5));

    auto before = r.Orbit().Direction();
    int blips = r.Started("blip.wav");
    r.KeyTap(Key::Enter);
    EXPECT_NE(r.Orbit().Direction(), before) << "Enter steers";
    EXPECT_EQ(r.Started("blip.wav"), ++blips);
    r.Step(5);
    r.KeyTap(Key::Escape);
    EXPECT_TRUE(r.One<SettingsPresenter>().IsOpen());
    EXPECT_FALSE(r.Orbit().IsOrbiting()) << "paused by the panel";
    r.KeyTap(Key::Space);
    EXPECT_EQ(r.Started("blip.wav"), blips) << "the open panel takes Space's tap";
    r.StepSeconds(0.4);
    r.KeyTap(Key::Escape);
    EXPECT_FALSE(r.One<SettingsPresenter>().IsOpen());
    r.StepSeconds(0.4);
    ASSERT_TRUE(r.Orbit().IsOrbiting());
    before = r.Orbit().Direction();
    r.KeyTap(Key::Space);
    EXPECT_NE(r.Orbit().Direction(), before) << "Space steers once the panel is closed";
    EXPECT_EQ(r.Started("blip.wav"), ++blips);
    if (!r.Orbit().IsOrbiting()) {
        GTEST_SKIP() << "a tap landed on a border";
    }

    ASSERT_EQ(r.ShaveEverything(), "");
    ASSERT_TRUE(r.ChoosePerfumeAndWaitForTheWayOn());
    const Scene* first = &r.S();
    r.KeyTap(Key::Space);
    EXPECT_TRUE(r.StepUntilTheSceneIsReplaced(first)) << "Space goes on to the next monster";
}

// At the level's end the panel stops the wait for the tap to go on; closing it starts the wait again,
// and the next tap loads once. Opening it during the load resumes nothing.
TEST(LevelRoad, TheSettingsPanelAtTheLevelsEndHoldsTheTapToGoOn) {
    Road r;
    ASSERT_TRUE(r.StartAndLand());
    ASSERT_EQ(r.ShaveEverything(), "");
    ASSERT_TRUE(r.ChoosePerfumeAndWaitForTheWayOn());
    r.Click("Canvas/Settings");
    EXPECT_FALSE(r.One<WinPresenter>().ListeningForClicks());
    r.StepSeconds(0.4);
    r.TapViewport(0.5f, 0.2f);
    EXPECT_FALSE(r.One<WinPresenter>().LoadStarted()) << "not while the panel is open";
    r.Click(CloseButton);
    EXPECT_TRUE(r.One<WinPresenter>().ListeningForClicks());
    r.Click(CloseButton); // where the sliding button still is: a close of a closed panel does nothing
    r.StepSeconds(0.4);
    Scene* first = &r.S();
    r.TapViewport(0.5f, 0.2f);
    EXPECT_TRUE(r.One<WinPresenter>().LoadStarted());
    const int clicks = r.Started("click.wav");
    r.Click("Canvas/Settings");
    r.StepSeconds(0.1);
    if (&r.S() == first) {
        r.Click(CloseButton);
        EXPECT_FALSE(r.One<WinPresenter>().ListeningForClicks()) << "the tap was taken: nothing listens again";
        r.TapViewport(0.5f, 0.2f);
    }
    ASSERT_TRUE(r.StepUntilTheSceneIsReplaced(first));
    EXPECT_GE(r.Started("click.wav"), clicks);
    r.StepSeconds(1);
    EXPECT_EQ(r.World().Prefs().GetInt("Level"), 2) << "one load, one level";
}

// Between a loss and the next landing the orbit and the control are stopped already: closing the panel
// resumes neither (no "No spectating now", no second subscription), and the landing resumes play with
// one steering per tap. Once the game-over screen has darkened, the dimmer takes the presses meant for
// the settings button under it; the panel can be opened in the moment before (and then covers the
// retry until it is closed), and during the flight in.
TEST(LevelRoad, TheSettingsPanelAfterALossResumesNothingAndTheLandingResumesPlayOnce) {
    struct Row {
        const char* what;
        bool openAtTheLoss; // else during the flight in
        bool closeBeforeLanding;
    };
    const Row rows[] = {
        {"opened at the loss, closed on the game-over screen", true, true},
        {"opened in the flight in, closed in flight", false, true},
        {"opened in the flight in, closed after the landing", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Road r;
        ASSERT_TRUE(r.StartAndLand());
        ASSERT_TRUE(r.LoseOnce());
        const auto openPanel = [&] {
            ASSERT_TRUE(r.Active("Canvas/Settings"));
            r.Click("Canvas/Settings");
            ASSERT_TRUE(r.One<SettingsPresenter>().IsOpen());
        };
        if (row.openAtTheLoss) {
            openPanel();
            ASSERT_TRUE(r.StepUntil([&] { return r.Active("Canvas/Retry"); }, 3));
            r.Click("Canvas/Retry");
            EXPECT_TRUE(r.Active("Canvas/Retry")) << "the open panel is on top of the retry";
            if (row.closeBeforeLanding) {
                r.Click(CloseButton);
                EXPECT_FALSE(r.Orbit().IsOrbiting());
                EXPECT_FALSE(r.One<GameplayPresenter>().ControlEnabled());
                r.StepSeconds(0.4); // the window slides off the retry
            }
        }
        ASSERT_TRUE(r.StepUntil([&] { return r.Active("Canvas/Retry"); }, 3));
        if (!row.openAtTheLoss) {
            r.StepSeconds(0.3);
            r.Click("Canvas/Settings");
            EXPECT_FALSE(r.One<SettingsPresenter>().IsOpen()) << "the dark screen takes the press";
        }
        r.Click("Canvas/Retry");
        ASSERT_FALSE(r.Active("Canvas/Retry")) << "the retry took the press";
        if (!row.openAtTheLoss) {
            r.StepSeconds(0.5); // the screen clears
            openPanel();
            if (row.closeBeforeLanding) {
                r.StepSeconds(0.4);
                r.Click(CloseButton);
                EXPECT_FALSE(r.One<GameplayPresenter>().ControlEnabled());
            }
        }
        ASSERT_TRUE(r.StepUntil([&] { return r.One<GameplayPresenter>().ControlEnabled(); }, 5)) << "the landing resumes play";
        if (r.One<SettingsPresenter>().IsOpen()) {
            const auto direction = r.Orbit().Direction();
            r.TapViewport(0.5f, 0.2f);
            EXPECT_EQ(r.Orbit().Direction(), direction) << "the open panel's dark screen takes the taps";
            r.StepSeconds(0.4);
            r.Click(CloseButton);
            r.StepSeconds(0.4);
        }
        EXPECT_TRUE(r.Orbit().IsOrbiting());
        EXPECT_TRUE(r.World().Log().Warnings().empty()) << r.World().Log().Warnings().front();
        const auto direction = r.Orbit().Direction();
        const int blips = r.Started("blip.wav");
        r.TapViewport(0.5f, 0.2f);
        EXPECT_NE(r.Orbit().Direction(), direction) << "one steering per tap, not two";
        EXPECT_EQ(r.Started("blip.wav"), blips + 1);
    }
}

// Hairs cut just before the losing tap still drop after it, the last of them included: the loss
// prevails, no win starts on the game-over screen, nothing throws, and the retry plays to a normal win.
TEST(LevelRoad, TheLastHairDroppingAfterTheLosingTapStartsNoWin) {
    Road r;
    ASSERT_TRUE(r.StartAndLand());
    int completed = 0;
    auto watch = r.Goal().Completed().Subscribe([&] { ++completed; });
    bool lost = false;
    auto lostWatch = r.Monster().Borders()->Lost().Subscribe([&] { lost = true; });
    {
        auto bot = r.Bot();
        for (int frame = 0; frame < 60 * 120 && !lost; ++frame) {
            if (bot.DecideToLose(Delta)) {
                // The razor got every hair left in the frame before the losing tap.
                for (const auto& hair : r.Goal().Shavables()) {
                    if (!hair->IsShaved()) {
                        hair->Drop();
                    }
                }
            } else {
                bot.Decide(Delta);
            }
            r.Step();
        }
    }
    ASSERT_TRUE(lost);
    r.StepSeconds(1.5);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(r.One<WinPresenter>().Won());
    EXPECT_FALSE(r.Active("Perfumes"));
    EXPECT_EQ(r.World().Prefs().GetInt("Level"), 1);
    EXPECT_TRUE(r.Active("Canvas/Retry"));
    EXPECT_TRUE(r.World().Log().Warnings().empty()) << r.World().Log().Warnings().front();

    r.Click("Canvas/Retry");
    EXPECT_EQ(r.Goal().HairsCountdown(), static_cast<int>(r.Goal().Shavables().size()));
    ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 4));
    ASSERT_EQ(r.ShaveEverything(), "");
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(r.World().Prefs().GetInt("Level"), 2);
}

// The program started again on the same data folder finds the coins, the level, the switches and the
// hint mark, and plays the monster of that level.
TEST(LevelRoad, ARestartFindsCoinsLevelSwitchesAndTheHintMark) {
    Testing::TempDir data;
    std::filesystem::path secondFace;
    {
        Road r(data.Path());
        r.Click("Canvas/Settings");
        r.StepSeconds(0.4);
        r.Click(SoundToggle);
        r.Click(CloseButton);
        r.StepSeconds(0.4);
        ASSERT_TRUE(r.StartAndLand());
        ASSERT_EQ(r.ShaveEverything(), "");
        ASSERT_TRUE(r.ChoosePerfumeAndWaitForTheWayOn());
        Scene* first = &r.S();
        r.TapViewport(0.5f, 0.3f);
        ASSERT_TRUE(r.StepUntilTheSceneIsReplaced(first));
        r.Step();
        secondFace = r.FaceSprite();
    }
    Road again(data.Path());
    EXPECT_EQ(again.World().Prefs().GetInt("Money"), 180);
    EXPECT_EQ(again.World().Prefs().GetInt("Level"), 2);
    EXPECT_EQ(again.World().Prefs().GetInt("Sounds"), 0);
    EXPECT_EQ(again.World().Prefs().GetInt("Vibrations"), 1);
    EXPECT_EQ(again.World().Prefs().GetInt("TooltipShown"), 1) << "saved with a later save";
    EXPECT_EQ(again.Text("Canvas/Coins/Counter"), "180");
    EXPECT_EQ(again.FaceSprite(), secondFace);
    // The hint is not shown a second time.
    ASSERT_TRUE(again.StartAndLand());
    ASSERT_EQ(again.ShaveEverything(), "");
    ASSERT_TRUE(again.StepUntil([&] { return again.Active("Perfumes"); }, 1));
    EXPECT_FALSE(again.One<Quillmere::MainMenu::PerfumeTooltipPresenter>().Launched());
}

// The last hair drops while the panel is open in play (cut just before it opened): the win goes on
// behind the panel, and closing it resumes neither the orbit nor the control, and leaves the settings
// button hidden for the finale.
TEST(LevelRoad, AWinBehindTheOpenPanelIsNotUndoneByClosingIt) {
    Road r;
    ASSERT_TRUE(r.StartAndLand());
    for (const auto& hair : r.Goal().Shavables()) {
        hair->Drop(); // the razor's last sweep
    }
    r.Click("Canvas/Settings");
    ASSERT_TRUE(r.One<SettingsPresenter>().IsOpen());
    ASSERT_TRUE(r.StepUntil([&] { return r.One<WinPresenter>().Won(); }, 1));
    r.StepSeconds(0.4);
    r.Click(CloseButton);
    EXPECT_FALSE(r.Orbit().IsOrbiting());
    EXPECT_FALSE(r.One<GameplayPresenter>().ControlEnabled());
    EXPECT_FALSE(r.Active("Canvas/Settings")) << "hidden until the level's end";
    EXPECT_TRUE(r.World().Log().Warnings().empty()) << r.World().Log().Warnings().front();
    r.StepSeconds(0.4);
    ASSERT_TRUE(r.ChoosePerfumeAndWaitForTheWayOn());
    EXPECT_TRUE(r.Active("Canvas/Settings")) << "back at the level's end";
}

// Every shipped level can be shaved by a player who keeps off the borders: the stored level plays
// its monster, the barbers land, the bot cuts every hair without a loss and the next level is stored.
constexpr int ShippedLevels = 24;

class EveryShippedLevel : public testing::TestWithParam<int> {};

TEST_P(EveryShippedLevel, IsWinnable) {
    const int level = GetParam();
    Testing::TempDir data;
    {
        PlayerPrefs prefs(data.Path());
        prefs.SetInt("Level", level);
        ASSERT_TRUE(prefs.Save());
    }
    Road r(data.Path());
    ASSERT_TRUE(r.StartAndLand());
    EXPECT_EQ(r.ShaveEverything(), "");
    EXPECT_EQ(r.World().Prefs().GetInt("Level"), level + 1);
    EXPECT_TRUE(r.World().Log().Warnings().empty()) << r.World().Log().Warnings().front();
}

// Under the address sanitizer, which checks the code the levels share and plays some fifteen times
// slower, a level of each kind: the first two, the first of the generated ones, the first with spurs,
// the first with tufts, a middle one and the last. The release suite plays all of them.
#if defined(__SANITIZE_ADDRESS__)
const auto LevelsToWin = testing::Values(1, 2, 3, 6, 7, 12, ShippedLevels);
#else
const auto LevelsToWin = testing::Range(1, ShippedLevels + 1);
#endif
INSTANTIATE_TEST_SUITE_P(LevelRoad, EveryShippedLevel, LevelsToWin,
                         [](const testing::TestParamInfo<int>& level) { return "Level" + std::to_string(level.param); });
