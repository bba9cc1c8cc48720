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
#include "support/GameWorld.h"
#include "support/ShavingBot.h"

#include <gtest/gtest.h>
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

// The shipped level's monster and barbers as Main.json places them, with the cameras, the cutter
// zone and the shaving noise they work with, and an arrow for the hint. Play starts as the
// composition root starts it once the barbers have landed, without the flight.
class ShippedMonster {
public:
    explicit ShippedMonster(uint64_t seed) {
        Testing::GameWorld::Options options;
        options.seed = seed;
        _world = std::make_unique<Testing::GameWorld>(options);
        const std::filesystem::path file = std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "scenes/Main.json";
        std::ifstream in(file);
        const nlohmann::json shipped = nlohmann::json::parse(in);
        const std::set<std::string> kept{"Main Camera", "Shots", "CameraInMenu", "Monster", "Barbers", "CutterZone", "Shaving"};
        nlohmann::json objects = nlohmann::json::array();
        for (const auto& object : shipped.at("objects")) {
            if (kept.contains(object.at("name").get<std::string>())) {
                objects.push_back(object);
            }
        }
        if (objects.size() != kept.size()) {
            throw std::runtime_error(file.string() + ": some of the objects the bot's level needs are gone");
        }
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

        auto& menu = Get<Quillmere::MainMenu::CameraInMenu>("CameraInMenu");
        menu.Construct(&Get<Platform::VirtualCamera>("Shots/LevelStart"));
        Rotation().Construct(&menu);
        _hint = std::make_unique<Quillmere::Goal::NextHairTooltip>(&_world->Scene().Find("Shots/Player")->GetTransform(),
                                                                    Goal().Shavables(),
                                                                    &Get<Quillmere::Goal::TooltipArrow>("Arrow"), Rules(), Goal());
        Goal().Construct(_hint.get(), &Get<Quillmere::MainMenu::Gameplay::ContinuoseShavingSoundFX>("Shaving"));
        _taps = std::make_unique<TapControl>(_world->Engine(), Rotation(), Camera(), Rules(), Goal());
        Rules().Construct(_taps.get());
        _input = &_world->Engine().Extension<Platform::Input>().MakeSource<Platform::ScriptedInputSource>();
        Goal().Show();
        menu.ToPlayer();
        Rotation().BeginRotation();
    }
    ~ShippedMonster() {
        _hint.reset();
        _world.reset();
    }

    template <class T>
    T& Get(const std::string& path) {
        auto* o = _world->Scene().Find(path);
        if (o == nullptr || o->GetComponent<T>() == nullptr) {
            throw std::runtime_error("the shipped level has no " + path);
        }
        return *o->GetComponent<T>();
    }
    Testing::GameWorld& World() { return *_world; }
    Quillmere::Rotation& Rotation() { return Get<Quillmere::Rotation>("Barbers"); }
    Hairs& Goal() { return Get<Hairs>("Monster/Face"); }
    Borders& Rules() { return Get<Borders>("Monster/Borders"); }
    const Platform::Camera& Camera() { return *Platform::Camera::Main(_world->Scene()); }
    TapControl& Taps() { return *_taps; }

    Testing::ShavingBot Bot() {
        return Testing::ShavingBot(*_input, {Goal(), Rules(), Rotation(), Camera()});
    }

private:
    std::unique_ptr<Testing::GameWorld> _world;
    std::unique_ptr<Quillmere::Goal::NextHairTooltip> _hint;
    std::unique_ptr<TapControl> _taps;
    Platform::ScriptedInputSource* _input = nullptr;
};

} // namespace

TEST(ShavingBot, ShavesTheShippedMonsterWithoutSteppingOnABorder) {
    ShippedMonster level(7);
    int completed = 0;
    int lost = 0;
    auto c = level.Goal().Completed().Subscribe([&] { ++completed; });
    auto l = level.Rules().Lost().Subscribe([&] { ++lost; });
    ASSERT_GT(level.Goal().Shavables().size(), 100u) << "the shipped monster has its hairs";

    Testing::ShavingBot bot = level.Bot();
    const Testing::ShavingBot::Outcome outcome = bot.Shave(level.World());

    EXPECT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(level.Goal().HairsCountdown(), 0);
    EXPECT_TRUE(bot.RemainingHairs().empty()) << bot.DescribeRemaining();
    EXPECT_EQ(level.Taps().Handled(), outcome.taps) << "every tap the bot made went through the input and was handled";
    EXPECT_LT(outcome.seconds, 240.0) << "the walk wanders";
    std::printf("[ShavingBot] shipped monster: %zu hairs in %d taps and %.2f game seconds\n",
                level.Goal().Shavables().size(), outcome.taps, outcome.seconds);
}

TEST(ShavingBot, ItsLosingTapOntoABorderPieceRaisesLostOnce) {
    ShippedMonster level(7);
    int lost = 0;
    auto l = level.Rules().Lost().Subscribe([&] { ++lost; });
    Testing::ShavingBot bot = level.Bot();

    const Testing::ShavingBot::Outcome outcome = bot.Lose(level.World());

    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.taps, 1) << "the first tap it makes is the losing one";
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(level.World().Log().Count("[Rule:Borders] Player stepped on border. Game end detected"), 1);
    level.World().StepSeconds(1);
    EXPECT_EQ(lost, 1) << "nothing more after the loss";
}
