#include "platform/animation/Animation.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include "effects/AppearingTextFX.h"
#include "effects/BackgroundFX.h"
#include "effects/ClickFX.h"
#include "effects/CounterChangingFX.h"
#include "effects/SettingsEnableStateFX.h"
#include "effects/SettingsOpenCloseFX.h"
#include "flow/EconomyPresenter.h"
#include "flow/StartPresenter.h"
#include "goal/Hairs.h"
#include "monster/MonsterView.h"
#include "perfume/DraggablePerfume.h"
#include "perfume/PerfumeCloudFX.h"
#include "perfume/PerfumeGroup.h"
#include "perfume/PerfumeTooltipFX.h"
#include "perfume/PerfumeTooltipPresenter.h"
#include "support/GameWorld.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;
using Platform::Sdl::Rgba;
using Platform::Sdl::SceneRenderer;

namespace {

struct Shape {
    int width, height;
};

using namespace Quillmere::MainMenu;
using Quillmere::MainMenu::Economy::CounterChangingFX;
using Quillmere::MainMenu::Presentation::AppearingTextFX;
using Quillmere::MainMenu::SoundsAndVibrations::BackgroundFX;
using Quillmere::MainMenu::SoundsAndVibrations::SettingsOpenCloseFX;
using Quillmere::Presenters::EconomyPresenter;
using Quillmere::Settings::SettingsEnableStateFX;

template <class... C> bool Has(const GameObject& o) { return ((o.GetComponent<C>() != nullptr) && ...); }

// What the presenters of the level flow will find in the shipped scene, by path.
struct Piece {
    const char* path;
    bool (*has)(const GameObject&);
    bool shownAtStart;
};

const Piece Pieces[] = {
    {"Canvas/TapToShave", Has<RectTransform, Text, AppearingTextFX>, true},
    {"Canvas/GameOver", Has<RectTransform, Text, AppearingTextFX>, true},
    {"Canvas/ChooseAPerfume", Has<RectTransform, Text, AppearingTextFX>, true},
    {"Canvas/TapToGoNext", Has<RectTransform, Text, AppearingTextFX>, true},
    {"Canvas/Start", Has<RectTransform, Image, Button>, true},
    {"Canvas/Retry", Has<RectTransform, Image, Button>, false},
    {"Canvas/Settings", Has<RectTransform, Image, Button>, true},
    {"Canvas/Dimmer", Has<RectTransform, Image, BackgroundFX>, true},
    {"Canvas/SettingsPanel", Has<RectTransform, SettingsOpenCloseFX>, true},
    {"Canvas/SettingsPanel/Window", Has<RectTransform, Image>, true},
    {"Canvas/SettingsPanel/Window/Sound", Has<Image, Button, SettingsEnableStateFX>, true},
    {"Canvas/SettingsPanel/Window/Vibration", Has<Image, Button, SettingsEnableStateFX>, true},
    {"Canvas/SettingsPanel/Window/Close", Has<Image, Button>, true},
    {"Canvas/Reward", Has<RectTransform>, false},
    {"Canvas/Reward/Amount", Has<Text>, true},
    {"Canvas/Flash", Has<RectTransform, Image, Animation>, true},
    {"Canvas/Loading", Has<RectTransform, Image>, false},
    {"EconomyPresenter", Has<EconomyPresenter, CounterChangingFX>, true},
    {"Perfumes", Has<PerfumeGroup>, false},
    {"Perfumes/Blue", Has<DraggablePerfume, BoxCollider2D, Rigidbody2D, SpriteRenderer>, true},
    {"Perfumes/Gold", Has<DraggablePerfume, BoxCollider2D, Rigidbody2D, SpriteRenderer>, true},
    {"Perfumes/Pink", Has<DraggablePerfume, BoxCollider2D, Rigidbody2D, SpriteRenderer>, true},
    {"Perfumes/Green", Has<DraggablePerfume, BoxCollider2D, Rigidbody2D, SpriteRenderer>, true},
    {"Perfumes/DropZone", Has<BoxCollider2D>, true},
    {"Cloud", Has<PerfumeCloudFX, Animation, SpriteRenderer>, true},
    {"PerfumeTooltip", Has<PerfumeTooltipFX, PerfumeTooltipPresenter>, true},
    {"PerfumeTooltip/Hand/Picture", Has<SpriteRenderer>, true},
    {"Curtain", Has<SpriteRenderer>, true},
};

// The flow's sounds, each its own source that waits for its presenter.
const std::pair<const char*, const char*> Sounds[] = {
    {"Sounds/Talking", "sounds/talk.wav"},
    {"Sounds/CryBeforeLanding", "sounds/whee.wav"},
    {"Sounds/Landing", "sounds/land.wav"},
    {"Sounds/StartMoving", "sounds/blip.wav"},
    {"Sounds/Lose", "sounds/lose.wav"},
    {"Sounds/FallingCry", "sounds/cry.wav"},
    {"Sounds/JustShaved", "sounds/win.wav"},
    {"Sounds/Perfume", "sounds/spray.wav"},
    {"Sounds/MonsterEnjoy", "sounds/joy.wav"},
    {"Sounds/Photo", "sounds/shutter.wav"},
    {"EconomyPresenter/MoneyCollecting", "sounds/coin.wav"},
    {"EconomyPresenter/Insect", "sounds/chirp.wav"},
    {"EconomyPresenter/MoneyCollectingLonger", "sounds/coins_total.wav"},
};

GameObject& Get(Testing::GameWorld& w, const char* path) {
    GameObject* o = w.Scene().Find(path);
    if (o == nullptr) {
        throw std::runtime_error(std::string("no ") + path + " in the shipped scene");
    }
    return *o;
}

bool OnScreen(Bounds2D rect, Bounds2D screen) {
    return rect.max.x > screen.min.x && rect.min.x < screen.max.x && rect.max.y > screen.min.y &&
           rect.min.y < screen.max.y;
}

} // namespace

// The level scene as shipped, on a phone, a tall phone and a landscape desktop window: the monster's
// face, both barbers and the UI are drawn, all inside the picture, with no missing art.
TEST(ShippedScene, DrawsTheFaceTheBarbersAndTheUiOnEveryScreenShape) {
    for (const Shape shape : std::vector<Shape>{{540, 960}, {540, 1170}, {1280, 720}}) {
        const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        Testing::GameWorld w;
        w.LoadScene(0);
        SceneRenderer image(shape.width, shape.height);
        image.Draw(w.Scene()); // the screen's shape reaches the cameras and the UI
        w.Step(2);
        image.Draw(w.Scene());
        EXPECT_TRUE(w.Log().Warnings().empty()) << where << ": " << w.Log().Warnings().front();

        const Camera& camera = *Camera::Main(w.Scene());
        const auto pixel = [&](Vector3 world) {
            const Vector3 s = camera.WorldToScreenPoint(world);
            return image.PixelAt(static_cast<int>(s.x), shape.height - 1 - static_cast<int>(s.y));
        };
        const Bounds2D view = camera.ViewRect();
        // The level's monster, made from its template by the level start; the barbers wait unseen.
        const GameObject& face = w.Scene().FindComponents<StartPresenter>().front()->InstantiatedMonster()->Goal()->GetGameObject();
        const Bounds2D b = face.GetComponent<SpriteRenderer>()->WorldBounds();
        EXPECT_TRUE(view.Contains(b.min) && view.Contains(b.max)) << where << ": the face is cut off";
        // The face is teal at its middle, above the nose.
        const Rgba skin = pixel(face.GetTransform().Position() + Vector3{0, 0.3f, 0});
        EXPECT_GT(int(skin.g), int(skin.r) + 60) << where;
        EXPECT_GT(int(skin.b), int(skin.r) + 60) << where;

        // The coin counter's digits are dark on the light wall.
        const Bounds2D counter =
            w.Scene().Find("Canvas/Coins/Counter")->GetComponent<RectTransform>()->DrawnRect();
        int dark = 0;
        for (int y = static_cast<int>(counter.min.y); y < static_cast<int>(counter.max.y); ++y) {
            for (int x = static_cast<int>(counter.min.x); x < static_cast<int>(counter.max.x); ++x) {
                const Rgba p = image.PixelAt(x, shape.height - 1 - y);
                dark += p.r < 120 && p.g < 90 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 50) << where << ": no digits drawn";
    }
}

TEST(ShippedScene, TheSettingsButtonAnswersATapWithAClickAndAPulse) {
    Testing::GameWorld w;
    w.LoadScene(0);
    auto& input = w.Engine().Extension<Input>().MakeSource<ScriptedInputSource>();
    w.Step();
    const Vector2 button =
        w.Scene().Find("Canvas/Settings")->GetComponent<RectTransform>()->DrawnRect().Center();
    input.Press(button);
    w.Step();
    EXPECT_EQ(w.Engine().Extension<AudioSystem>().StartedCount("sounds/click.wav"), 0) << "not on the press";
    const int pulses = w.Engine().Extension<Haptics>().PulseCount(); // the panel's own, at its start
    input.Release();
    w.Step();
    EXPECT_EQ(w.Engine().Extension<AudioSystem>().StartedCount("sounds/click.wav"), 1);
    EXPECT_EQ(w.Engine().Extension<Haptics>().PulseCount(), pulses + 1);

    input.Press({button.x, 100}); // the play area: nothing there answers yet
    w.Step();
    input.Release();
    w.Step();
    EXPECT_EQ(w.Engine().Extension<AudioSystem>().StartedCount("sounds/click.wav"), 1);
}

TEST(ShippedScene, HoldsEveryPieceOfTheLevelFlowAsItShouldStart) {
    Testing::GameWorld w;
    w.LoadScene(0);
    w.Step();
    for (const Piece& piece : Pieces) {
        const GameObject* o = w.Scene().Find(piece.path);
        ASSERT_NE(o, nullptr) << piece.path;
        EXPECT_TRUE(piece.has(*o)) << piece.path << " lacks a component";
        EXPECT_EQ(o->ActiveSelf(), piece.shownAtStart) << piece.path;
        if (o->GetComponent<AppearingTextFX>() != nullptr) {
            EXPECT_EQ(o->GetComponent<Text>()->Alpha(), 0) << piece.path << " shows before its cue";
            EXPECT_FALSE(o->GetComponent<Text>()->GetText().empty()) << piece.path;
        }
    }
    for (const auto& [path, clip] : Sounds) {
        const auto* source = Get(w, path).GetComponent<AudioSource>();
        ASSERT_NE(source, nullptr) << path;
        ASSERT_NE(source->Clip(), nullptr) << path;
        EXPECT_EQ(source->Clip()->path, clip) << path;
        EXPECT_FALSE(source->IsPlaying()) << path << " plays before its cue";
    }
    EXPECT_TRUE(w.Log().Warnings().empty()) << w.Log().Warnings().front();

    // Hidden until their cues, although their objects are up.
    EXPECT_FALSE(Get(w, "Cloud").GetComponent<SpriteRenderer>()->Enabled());
    EXPECT_FALSE(Get(w, "PerfumeTooltip/Hand/Picture").GetComponent<SpriteRenderer>()->Enabled());
    EXPECT_EQ(Get(w, "Canvas/Flash").GetComponent<Image>()->Color().a, 0);
    EXPECT_FALSE(Get(w, "Canvas/Flash").GetComponent<Animation>()->IsPlaying());
    EXPECT_TRUE(Get(w, "Canvas/SettingsPanel").GetComponent<SettingsOpenCloseFX>()->Hidden());

    const AnimationClip* flash = Get(w, "Canvas/Flash").GetComponent<Animation>()->Clip();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->path, "animations/flash.json");
    EXPECT_EQ(Get(w, "Cloud").GetComponent<PerfumeCloudFX>()->Hidden().functionName, PerfumeCloudFX::HiddenFunction);

    // Every bottle sits below the drop zone, so a drag has to carry it there.
    const Bounds2D shot{{-1.8f, -2.5f}, {1.8f, 3.9f}}; // Shots/CloseUp on the design's 9:16
    const Vector3 zone = Get(w, "Perfumes/DropZone").GetTransform().Position();
    const Vector2 zoneSize = Get(w, "Perfumes/DropZone").GetComponent<BoxCollider2D>()->Size();
    for (const char* bottle : {"Perfumes/Blue", "Perfumes/Gold", "Perfumes/Pink", "Perfumes/Green"}) {
        const Bounds2D b = Get(w, bottle).GetComponent<SpriteRenderer>()->WorldBounds();
        EXPECT_TRUE(shot.Contains(b.min) && shot.Contains(b.max)) << bottle << " is out of the close-up";
        EXPECT_LT(b.max.y, zone.y - zoneSize.y / 2) << bottle << " rests in the drop zone";
    }
}

// Taps go through the dimmer while it is clear; the open panel's window takes them; the hidden panel's
// close button lies off the screen, so a tap where it shows when open clicks nothing.
TEST(ShippedScene, TheDimmerLetsTapsThroughTheOpenPanelCatchesThemAndTheHiddenCloseButtonTakesNone) {
    Testing::GameWorld w;
    w.LoadScene(0);
    auto& input = w.Engine().Extension<Input>().MakeSource<ScriptedInputSource>();
    w.Step();
    UiSystem& ui = w.Scene().Extension<UiSystem>();
    const Bounds2D screen = Get(w, "Canvas").GetComponent<Canvas>()->ScreenRect();

    EXPECT_FALSE(Get(w, "Canvas/Dimmer").GetComponent<Image>()->RaycastTarget());
    EXPECT_EQ(ui.Raycast(screen.Center() + Vector2{0, screen.Size().y / 4}), nullptr) << "the face is not UI";

    auto& panel = *Get(w, "Canvas/SettingsPanel").GetComponent<SettingsOpenCloseFX>();
    auto& close = Get(w, "Canvas/SettingsPanel/Window/Close");
    int clicks = 0;
    const Subscription counting = close.GetComponent<Button>()->AddListener([&] { ++clicks; });
    const auto tap = [&](Vector2 at) {
        input.Press(at);
        w.Step();
        input.Release();
        w.Step();
    };

    panel.Show();
    w.StepSeconds(0.5);
    const Vector2 window = Get(w, "Canvas/SettingsPanel/Window").GetComponent<RectTransform>()->DrawnRect().Center();
    EXPECT_EQ(ui.Raycast(window), Get(w, "Canvas/SettingsPanel/Window").GetComponent<Image>());
    const Vector2 shown = close.GetComponent<RectTransform>()->DrawnRect().Center();
    tap(shown);
    EXPECT_EQ(clicks, 1) << "the open panel's close button clicks";

    panel.Hide();
    w.StepSeconds(0.5);
    EXPECT_FALSE(OnScreen(close.GetComponent<RectTransform>()->DrawnRect(), screen));
    EXPECT_FALSE(OnScreen(Get(w, "Canvas/SettingsPanel/Window").GetComponent<RectTransform>()->DrawnRect(), screen));
    tap(shown);
    EXPECT_EQ(clicks, 1) << "the hidden panel's close button clicked";
}

// What draws over what, as shipped: the barbers (sprites, trails, the line of their hands) wait behind
// the curtain and glide out from behind it; in the finale the bottles, and the hint's hand dragging
// one, draw over the barbers flying back past them.
TEST(ShippedScene, TheBottlesAndTheirDragDrawOverTheBarbersAndTheCurtainHidesTheirWait) {
    Testing::GameWorld w;
    w.LoadScene(0);
    w.Step();
    const auto orders = [&](const char* root) {
        std::vector<int> all;
        std::vector<const Transform*> open{&Get(w, root).GetTransform()};
        while (!open.empty()) {
            const Transform* t = open.back();
            open.pop_back();
            for (const Renderer* r : t->GetGameObject().GetComponents<Renderer>()) {
                all.push_back(r->SortingOrder());
            }
            open.insert(open.end(), t->Children().begin(), t->Children().end());
        }
        EXPECT_FALSE(all.empty()) << root;
        return all;
    };
    const std::vector<int> barbers = orders("Barbers");
    EXPECT_EQ(barbers.size(), 5u) << "two sprites, two trails, the line";
    const int frontBarber = *std::max_element(barbers.begin(), barbers.end());
    for (const char* above : {"Curtain", "Perfumes/Blue", "Perfumes/Gold", "Perfumes/Pink", "Perfumes/Green", "PerfumeTooltip"}) {
        for (const int order : orders(above)) {
            EXPECT_GT(order, frontBarber) << above << " draws under the barbers";
        }
    }
    for (const int bottle : orders("Perfumes")) {
        for (const int hand : orders("PerfumeTooltip")) {
            EXPECT_GT(hand, bottle) << "the hint's hand under a bottle";
        }
    }
}

// The set (wall and floor, and the curtain's rod and valance) reaches past both sides of the widest view
// a screen of each shape can have (the design's whole height in view), up to a 32:9 monitor, while the
// middle copy of each stays where the design has it.
TEST(ShippedScene, TheSetFillsTheWidthOfEveryShape) {
    Testing::GameWorld w;
    w.LoadScene(0);
    w.Step();
    const auto spanOf = [&](const char* root) {
        const GameObject& top = Get(w, root);
        Bounds2D span = top.GetComponent<SpriteRenderer>()->WorldBounds();
        for (const Transform* child : top.GetTransform().Children()) {
            const auto* sprite = child->GetGameObject().GetComponent<SpriteRenderer>();
            EXPECT_NE(sprite, nullptr) << root << " has a piece that draws nothing";
            if (sprite != nullptr) {
                const Bounds2D b = sprite->WorldBounds();
                EXPECT_EQ(sprite->SortingOrder(), top.GetComponent<SpriteRenderer>()->SortingOrder());
                EXPECT_NEAR(b.min.y, span.min.y, 1e-3f) << "a piece out of line";
                span.min.x = std::min(span.min.x, b.min.x);
                span.max.x = std::max(span.max.x, b.max.x);
            }
        }
        return span;
    };
    const Bounds2D wall = Get(w, "Background").GetComponent<SpriteRenderer>()->WorldBounds();
    EXPECT_NEAR(wall.Center().x, 0, 1e-3f) << "the middle copy stays where the design has it";
    const float designHeight = wall.Size().y;
    for (const Shape shape : std::vector<Shape>{{540, 960}, {768, 1000}, {960, 540}, {1280, 720}, {2560, 1080}, {3840, 1080}}) {
        const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        const float half = designHeight * static_cast<float>(shape.width) / static_cast<float>(shape.height) / 2;
        for (const char* root : {"Background", "Curtain"}) {
            const Bounds2D span = spanOf(root);
            EXPECT_LT(span.min.x, -half) << where << ": " << root << " ends short on the left";
            EXPECT_GT(span.max.x, half) << where << ": " << root << " ends short on the right";
        }
    }
}

// The closed settings panel is off the screen, and takes no tap, at every shape: a phone, a tall phone,
// a squarer tablet, a landscape window; laid out at its shape from the first frame, or at the default
// first and then at its own (a window's first frame, a window resized). Opened, it is on the screen and
// its close button answers; closed again, it is gone again.
TEST(ShippedScene, TheClosedSettingsPanelIsOffTheScreenAtEveryShape) {
    for (const Shape shape : std::vector<Shape>{{960, 540}, {768, 1000}, {540, 960}, {1170, 2532}}) {
        for (const bool resized : {false, true}) {
            const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                      (resized ? ", resized after start" : "");
            SCOPED_TRACE(where);
            Testing::GameWorld w;
            w.LoadScene(0);
            const Vector2 size{static_cast<float>(shape.width), static_cast<float>(shape.height)};
            if (!resized) {
                w.Scene().Extension<CameraSystem>().SetScreenSize(size);
            }
            w.Step();
            w.Scene().Extension<CameraSystem>().SetScreenSize(size);
            w.Step();
            const Bounds2D screen{{0, 0}, size};
            UiSystem& ui = w.Scene().Extension<UiSystem>();
            const auto rect = [&](const char* path) { return Get(w, path).GetComponent<RectTransform>()->DrawnRect(); };
            const auto takenByThePanel = [&](Vector2 at) {
                const Image* hit = ui.Raycast(at);
                return hit != nullptr &&
                       (&hit->GetGameObject() == &Get(w, "Canvas/SettingsPanel/Window") ||
                        hit->GetGameObject().GetTransform().Parent() == &Get(w, "Canvas/SettingsPanel/Window").GetTransform());
            };
            // Where the open window and its close button will be: the screen's middle, about.
            auto& panel = *Get(w, "Canvas/SettingsPanel").GetComponent<SettingsOpenCloseFX>();
            EXPECT_FALSE(OnScreen(rect("Canvas/SettingsPanel/Window"), screen));
            EXPECT_FALSE(OnScreen(rect("Canvas/SettingsPanel/Window/Close"), screen));
            for (float x = 0.5f; x < size.x; x += size.x / 16) {
                for (float y = 0.5f; y < size.y; y += size.y / 16) {
                    ASSERT_FALSE(takenByThePanel({x, y})) << "the closed panel takes a tap at " << x << ", " << y;
                }
            }

            panel.Show();
            w.StepSeconds(0.5);
            const Bounds2D window = rect("Canvas/SettingsPanel/Window");
            EXPECT_TRUE(screen.Contains(window.min) && screen.Contains(window.max)) << "the open window is whole";
            const Vector2 close = rect("Canvas/SettingsPanel/Window/Close").Center();
            EXPECT_TRUE(screen.Contains(close));
            EXPECT_EQ(ui.Raycast(close), Get(w, "Canvas/SettingsPanel/Window/Close").GetComponent<Image>());

            panel.Hide();
            w.StepSeconds(0.5);
            EXPECT_FALSE(OnScreen(rect("Canvas/SettingsPanel/Window"), screen));
            EXPECT_FALSE(takenByThePanel(close));
        }
    }
}

// The bottles' layers, bodies and drop zone as shipped: a bottle dragged onto the face is chosen with
// its colour, one let go short of the face is not, and either way it is back in its place.
TEST(ShippedScene, ABottleDraggedOntoTheFaceIsChosenAndOneLetGoShortIsNot) {
    Testing::GameWorld w;
    w.LoadScene(0);
    auto& input = w.Engine().Extension<Input>().MakeSource<ScriptedInputSource>();
    w.Step();
    auto& group = *Get(w, "Perfumes").GetComponent<PerfumeGroup>();
    group.Construct(Get(w, "Click").GetComponent<ClickFX>());
    Get(w, "Perfumes").SetActive(true);
    std::vector<Color> chosen;
    const Subscription choosing = group.PerfumeChosen().Subscribe([&](Color c) { chosen.push_back(c); });
    w.Step();

    const Camera& camera = *Camera::Main(w.Scene());
    const auto screen = [&](Vector3 world) {
        const Vector3 s = camera.WorldToScreenPoint(world);
        return Vector2{s.x, s.y};
    };
    GameObject& gold = Get(w, "Perfumes/Gold");
    const Vector3 rest = gold.GetTransform().Position();
    const Vector3 face = Get(w, "Perfumes/DropZone").GetTransform().Position();
    const auto drag = [&](Vector3 to) {
        input.Press(screen(rest));
        w.Step();
        for (int i = 1; i <= 10; ++i) {
            input.MoveTo(screen(rest + (to - rest) * (static_cast<float>(i) / 10)));
            w.Step();
        }
        w.Step(5); // the physics steps report the zone
        input.Release();
        w.Step();
    };

    drag(rest + Vector3{0, 0.5f, 0});
    EXPECT_TRUE(chosen.empty()) << "let go below the face";
    drag(face);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], gold.GetComponent<DraggablePerfume>()->GetColor());
    EXPECT_EQ(gold.GetTransform().Position(), rest);
}
