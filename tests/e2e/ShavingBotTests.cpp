// The shipped monster played through the input layer only: the steering bot shaves it, and its
// losing move ends the attempt once.

#include "effects/ContinuoseShavingSoundFX.h"
#include "flow/IClickingController.h"
#include "goal/Hairs.h"
#include "goal/NextHairTooltip.h"
#include "goal/Shavable.h"
#include "goal/TooltipArrow.h"
#include "monster/CameraInMenu.h"
#include "platform/cameras/Camera.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/scene/SceneFile.h"
#include "player/Borders.h"
#include "player/Rotation.h"
#include "autoplay/Autoplayer.h"
#include "support/FaceFixture.h"
#include "support/GameWorld.h"
#include "autoplay/ShavingBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

using Quillmere::Gameplay::Rules::Borders;
using Quillmere::Goal::Hairs;
using Testing::FaceFixture;

namespace {

// The gameplay control's part, as small as it gets: a press beginning in the lower 70 per cent of
// the main camera's view reverses the orbit, then Clicked is raised; a win or a loss ends control.
class TapControl final : public Quillmere::IClickingController {
public:
    TapControl(Platform::Engine& engine, Quillmere::Rotation& rotation, const Platform::Camera& camera, Borders& borders,
               Hairs& goal)
        : _engine(engine), _rotation(rotation), _camera(camera) {
        _subscriptions += engine.Hook(Platform::FrameStage::Update).Subscribe([this] { OnFrame(); });
        _subscriptions += borders.Lost().Subscribe([this] { _enabled = false; });
        _subscriptions += goal.Completed().Subscribe([this] { _enabled = false; });
    }
    Platform::EventView<> Clicked() override { return _clicked; }
    int Handled() const { return _handled; }

private:
    void OnFrame() {
        const auto& input = _engine.Extension<Platform::Input>();
        if (!_enabled || !input.GetMouseButtonDown(0)) {
            return;
        }
        const Platform::Vector2 m = input.MousePosition();
        if (_camera.ScreenToViewportPoint({m.x, m.y, 0}).y >= 0.7f) {
            return;
        }
        ++_handled;
        _rotation.ChangeDirection();
        _clicked.Raise();
    }

    Platform::Engine& _engine;
    Quillmere::Rotation& _rotation;
    const Platform::Camera& _camera;
    bool _enabled = true;
    int _handled = 0;
    Platform::Event<> _clicked;
    Platform::SubscriptionBag _subscriptions;
};

// The bot's frames, run by the test world.
Quillmere::Autoplay::ShavingBot::Frame FramesOf(Testing::TestWorld& world) {
    return [&world](float delta) { world.Step(1, delta); };
}

template <class T>
T& Find(Platform::Scene& scene, const std::string& path) {
    auto* o = scene.Find(path);
    if (o == nullptr || o->GetComponent<T>() == nullptr) {
        throw std::runtime_error("the level has no " + path);
    }
    return *o->GetComponent<T>();
}

// Play as the composition root starts it once the barbers have landed, without the flight: the
// camera, the orbit, the hint, the goal and the borders wired, taps through the input layer. The
// cameras, the barbers, the arrow and the shaving noise go by the names the shipped scene and the
// face fixture share; the goal, the borders and the level-start shot are where each puts them.
class Play {
public:
    Play(Testing::TestWorld& world, const std::string& goal, const std::string& borders, const std::string& startShot)
        : _scene(world.Scene()), _goal(Find<Hairs>(_scene, goal)), _borders(Find<Borders>(_scene, borders)),
          _rotation(Find<Quillmere::Rotation>(_scene, "Barbers")), _camera(*Platform::Camera::Main(_scene)) {
        auto& menu = Find<Quillmere::MainMenu::CameraInMenu>(_scene, "CameraInMenu");
        menu.Construct(&Find<Platform::VirtualCamera>(_scene, startShot));
        _rotation.Construct(&menu);
        _hint = std::make_unique<Quillmere::Goal::NextHairTooltip>(&_scene.Find("Shots/Player")->GetTransform(),
                                                                    _goal.Shavables(),
                                                                    &Find<Quillmere::Goal::TooltipArrow>(_scene, "Arrow"),
                                                                    _borders, _goal);
        _goal.Construct(_hint.get(), &Find<Quillmere::MainMenu::Gameplay::ContinuoseShavingSoundFX>(_scene, "Shaving"));
        _taps = std::make_unique<TapControl>(world.Engine(), _rotation, _camera, _borders, _goal);
        _borders.Construct(_taps.get());
        _input = &world.Engine().Extension<Platform::Input>().MakeSource<Platform::ScriptedInputSource>();
        _goal.Show();
        menu.ToPlayer();
        _rotation.BeginRotation();
    }

    Hairs& Goal() { return _goal; }
    Borders& Rules() { return _borders; }
    TapControl& Taps() { return *_taps; }
    Quillmere::Autoplay::ShavingBot Bot(Quillmere::Autoplay::ShavingBot::Settings settings = {}) {
        return Quillmere::Autoplay::ShavingBot(*_input, {_goal, _borders, _rotation, _camera}, settings);
    }

private:
    Platform::Scene& _scene;
    Hairs& _goal;
    Borders& _borders;
    Quillmere::Rotation& _rotation;
    const Platform::Camera& _camera;
    std::unique_ptr<Quillmere::Goal::NextHairTooltip> _hint;
    std::unique_ptr<TapControl> _taps;
    Platform::ScriptedInputSource* _input = nullptr;
};

// The first shipped monster's template and the barbers of Main.json, standing where the entrance lands
// them, with the cameras, the cutter zone and the shaving noise they work with, and an arrow for the hint.
// A shipped template's file name under prefabs/monsters/ and its root's name.
struct ShippedTemplate {
    std::string file = "monster1.json";
    std::string root = "Monster1";
};

class ShippedMonster {
public:
    // Where the barbers stand as play begins: the monster's landing point, or (for the losing move) with
    // the pivot an arm's length inside the ring from its first piece, so the orbit sweeps over that piece.
    enum class Start { Landing, ArmFromABorder };
    explicit ShippedMonster(uint64_t seed, Start start = Start::Landing, const ShippedTemplate& name = {}) {
        Testing::GameWorld::Options options;
        options.seed = seed;
        _world = std::make_unique<Testing::GameWorld>(options);
        const std::filesystem::path file = std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "scenes/Main.json";
        std::ifstream in(file);
        const nlohmann::json shipped = nlohmann::json::parse(in);
        const std::set<std::string> kept{"Main Camera", "Shots", "CameraInMenu", "Barbers", "CutterZone", "Shaving"};
        nlohmann::json objects = nlohmann::json::array();
        for (const auto& object : shipped.at("objects")) {
            if (kept.contains(object.at("name").get<std::string>())) {
                objects.push_back(object);
            }
        }
        // No flight here: without its presenter the barbers keep their colliders on.
        for (auto& object : objects) {
            if (object.at("name") == "Barbers") {
                auto& components = object.at("components");
                components.erase(std::remove_if(components.begin(), components.end(),
                                                [](const nlohmann::json& c) { return c.at("type") == "BarbersPresenter"; }),
                                 components.end());
            }
        }
        if (objects.size() != kept.size()) {
            throw std::runtime_error(file.string() + ": some of the objects the bot's level needs are gone");
        }
        std::ifstream monsterFile(std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "prefabs/monsters" / name.file);
        objects.push_back(nlohmann::json::parse(monsterFile).at("root"));
        objects.push_back({{"name", "Arrow"},
                           {"components",
                            {{{"type", "SpriteRenderer"}, {"_sprite", "art/arrow.svg"}},
                             {{"type", "TooltipArrow"}, {"_sprite", "Arrow"}, {"_period", 0.2}}}}});
        Platform::AssetDatabase& assets = _world->Runtime().Assets();
        Platform::BuildScene(*Platform::ParseSceneDocument(assets, "scenes/Main.json", nlohmann::json{{"objects", objects}}.dump(),
                                                           Platform::SceneFileKind::Scene),
                             _world->Scene(), assets);
        _world->Prefs().SetInt("Sounds", 1);
        _world->Prefs().SetInt("Vibrations", 1);
        _world->Step(); // every component started
        Platform::Scene& scene = _world->Scene();
        Platform::Vector3 stand = scene.Find(name.root + "/Landing")->GetTransform().Position();
        if (start == Start::ArmFromABorder) {
            const Platform::Vector3 piece = scene.Find(name.root + "/Borders/Piece 0")->GetTransform().Position();
            const Platform::Vector3 inward = stand - piece;
            const float length = std::sqrt(inward.x * inward.x + inward.y * inward.y);
            // The left barber, the first pivot, stands half an arm left of the pair's middle.
            stand = piece + inward * (1.0f / length) + Platform::Vector3{0.5f, 0, 0};
        }
        scene.Find("Barbers")->GetTransform().SetPosition(stand);
        _play = std::make_unique<Play>(*_world, name.root + "/Face", name.root + "/Borders", name.root + "/Start Shot");
    }
    ~ShippedMonster() {
        _play.reset();
        _world.reset();
    }

    Testing::GameWorld& World() { return *_world; }
    Play& Level() { return *_play; }

private:
    std::unique_ptr<Testing::GameWorld> _world;
    std::unique_ptr<Play> _play;
};

} // namespace

struct ShaveCase {
    const char* name;
    uint64_t seed;
    float delta;
};

class ShavingBotFrameRates : public ::testing::TestWithParam<ShaveCase> {};

// At the rate the game asks for, at the usual one and at a slow phone's: the bot predicts how many
// physics steps the coming frame runs, so each lands its taps where it means to.
TEST_P(ShavingBotFrameRates, ShavesTheShippedMonsterWithoutSteppingOnABorder) {
    const ShaveCase c = GetParam();
    ShippedMonster shipped(c.seed);
    Play& level = shipped.Level();
    int completed = 0;
    int lost = 0;
    auto done = level.Goal().Completed().Subscribe([&] { ++completed; });
    auto loss = level.Rules().Lost().Subscribe([&] { ++lost; });
    ASSERT_GT(level.Goal().Shavables().size(), 50u) << "the shipped monster has its hairs";

    Quillmere::Autoplay::ShavingBot bot = level.Bot();
    const Quillmere::Autoplay::ShavingBot::Outcome outcome = bot.Shave(FramesOf(shipped.World()), c.delta);

    EXPECT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(level.Goal().HairsCountdown(), 0);
    EXPECT_TRUE(bot.RemainingHairs().empty()) << bot.DescribeRemaining();
    EXPECT_EQ(level.Taps().Handled(), outcome.taps) << "every tap went through the input and was handled";
    EXPECT_EQ(outcome.cuttingTaps + outcome.plannedTaps + outcome.fallbackTaps, outcome.taps);
    EXPECT_GT(outcome.closestToBorder, bot.BarberRadius()) << "no landing touched a border piece";
    EXPECT_LT(outcome.seconds, 180.0) << "the walk wanders";
    std::printf("[ShavingBot] %s: %zu hairs in %d taps (%d cutting, %d strides, %d wandering) and %.2f game seconds; "
                "closest landing %.3f from a border piece (barber radius %.3f)\n",
                c.name, level.Goal().Shavables().size(), outcome.taps, outcome.cuttingTaps, outcome.plannedTaps,
                outcome.fallbackTaps, outcome.seconds, outcome.closestToBorder, bot.BarberRadius());
}

INSTANTIATE_TEST_SUITE_P(ShippedMonster, ShavingBotFrameRates,
                         ::testing::Values(ShaveCase{"at60fps", 7, 1.0f / 60}, ShaveCase{"at120fps", 3, 1.0f / 120},
                                           ShaveCase{"at30fps", 11, 1.0f / 30}),
                         [](const ::testing::TestParamInfo<ShaveCase>& param) { return std::string(param.param.name); });

TEST(ShavingBot, ItsLosingTapOntoABorderPieceRaisesLostOnce) {
    ShippedMonster shipped(7, ShippedMonster::Start::ArmFromABorder);
    Play& level = shipped.Level();
    int lost = 0;
    auto l = level.Rules().Lost().Subscribe([&] { ++lost; });
    Quillmere::Autoplay::ShavingBot bot = level.Bot();

    const Quillmere::Autoplay::ShavingBot::Outcome outcome = bot.Lose(FramesOf(shipped.World()));

    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.taps, 1) << "the first tap it makes is the losing one";
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(shipped.World().Log().Count("[Rule:Borders] Player stepped on border. Game end detected"), 1);
    shipped.World().StepSeconds(1);
    EXPECT_EQ(lost, 1) << "nothing more after the loss";
}

// A hair under a border piece cannot be had: the bot shaves the rest, wanders safely once nothing
// comes of its orbits, never steps on the piece, and names the hair when its budget is spent.
TEST(ShavingBot, NamesTheHairNoSafeLandingReachesAndNeverStepsOnItsBorder) {
    FaceFixture::Pieces pieces = {{{-1, -2}}};
    for (int i = -6; i <= 6; i += 2) {
        pieces.push_back({{static_cast<float>(i), 6}, {2, 0.5f}});
        pieces.push_back({{static_cast<float>(i), -6}, {2, 0.5f}});
        pieces.push_back({{-7, static_cast<float>(i)}, {0.5f, 2}});
        pieces.push_back({{7, static_cast<float>(i)}, {0.5f, 2}});
    }
    FaceFixture f(FaceFixture::Hairs{{{1, 0}}, {{-1, -2}}, {{2, 2}}}, pieces);
    Play play(f.World(), "Face", "Borders", "Shots/LevelStart");
    int lost = 0;
    auto loss = play.Rules().Lost().Subscribe([&] { ++lost; });
    Quillmere::Autoplay::ShavingBot::Settings settings;
    settings.frameBudget = 60 * 40;
    Quillmere::Autoplay::ShavingBot bot = play.Bot(settings);

    const Quillmere::Autoplay::ShavingBot::Outcome outcome = bot.Shave(FramesOf(f.World()));

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(f.Hair(0).IsShaved());
    EXPECT_TRUE(f.Hair(2).IsShaved());
    EXPECT_FALSE(f.Hair(1).IsShaved());
    EXPECT_GT(outcome.fallbackTaps, 0) << "orbits without a cut lead to wandering";
    EXPECT_EQ(play.Taps().Handled(), outcome.taps);
    EXPECT_NE(outcome.failure.find("did not complete in 2400 frames"), std::string::npos) << outcome.failure;
    EXPECT_NE(outcome.failure.find("1 hairs left: Hair 1 at (-1.000, -2.000) (no safe landing cuts it"), std::string::npos)
        << outcome.failure;
}

// A border piece that moves is measured where it now stands: one moved onto a hair (after the bot
// has seen it far away) keeps the bot off that hair, which it shaves once the piece has gone again.
TEST(ShavingBot, KeepsOffABorderPieceWhereverItIsMoved) {
    FaceFixture::Pieces pieces = {{{9, 9}}};
    for (int i = -6; i <= 6; i += 2) {
        pieces.push_back({{static_cast<float>(i), 6}, {2, 0.5f}});
        pieces.push_back({{static_cast<float>(i), -6}, {2, 0.5f}});
        pieces.push_back({{-7, static_cast<float>(i)}, {0.5f, 2}});
        pieces.push_back({{7, static_cast<float>(i)}, {0.5f, 2}});
    }
    FaceFixture f(FaceFixture::Hairs{{{-2, -2}}, {{0, 1.5f}}}, pieces);
    Play play(f.World(), "Face", "Borders", "Shots/LevelStart");
    int lost = 0;
    auto loss = play.Rules().Lost().Subscribe([&] { ++lost; });
    double cutAt = -1;
    auto drop = f.Hair(0).SubscribeOnDrop([&](Shavable&) { cutAt = f.World().Engine().GetClock().time; });
    Platform::Transform& wanderer = f.Scene().Find("Borders/Piece 0")->GetTransform();
    constexpr int Covered = 60 * 10;
    int frames = 0;
    Quillmere::Autoplay::ShavingBot::Settings settings;
    settings.frameBudget = 60 * 60;
    Quillmere::Autoplay::ShavingBot bot = play.Bot(settings);

    const Quillmere::Autoplay::ShavingBot::Outcome outcome = bot.Shave([&](float delta) {
        f.World().Step(1, delta);
        // Between frames, as a piece moved by the game would be by the next decision.
        if (++frames == 1) {
            wanderer.SetPosition({-2, -2, 0});
        } else if (frames == Covered) {
            wanderer.SetPosition({9, 9, 0});
        }
    });

    EXPECT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(lost, 0);
    EXPECT_GT(cutAt, static_cast<double>(Covered) / 60 - 0.5) << "the hair under the piece waited for it to go";
    EXPECT_GT(outcome.closestToBorder, bot.BarberRadius());
}

// The clumsiest bot on the last shipped level, the hardest: its mistakes come from its seed alone (a
// seed plays the same twice), and they cost it attempts, which the best bot never loses there.
TEST(ShavingBot, ACasualPlayersMistakesFollowTheSeedAndCostAttempts) {
    struct Play {
        bool succeeded;
        int taps;
        int riskyTaps;
        double seconds;
        std::string failure;
        bool operator==(const Play&) const = default;
    };
    const auto play = [](uint64_t seed) {
        ShippedMonster shipped(7, ShippedMonster::Start::Landing, {"level24.json", "Level24"});
        Quillmere::Autoplay::ShavingBot bot =
            shipped.Level().Bot(Quillmere::Autoplay::Autoplayer::ForStrength(0, seed));
        const auto o = bot.Shave(FramesOf(shipped.World()));
        return Play{o.succeeded, o.taps, o.riskyTaps, o.seconds, o.failure};
    };
    int lost = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Play first = play(seed);
        EXPECT_EQ(play(seed), first);
        lost += first.failure.rfind("lost at tap", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT(lost, 0) << "four clumsy attempts at the last level, and no loss";
}
