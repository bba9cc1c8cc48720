#include "support/FaceFixture.h"

#include "effects/ContinuoseShavingSoundFX.h"
#include "flow/IClickingController.h"
#include "goal/Hairs.h"
#include "goal/NextHairTooltip.h"
#include "goal/Shavable.h"
#include "goal/TooltipArrow.h"
#include "monster/CameraInMenu.h"
#include "platform/cameras/VirtualCamera.h"
#include "player/Borders.h"
#include "player/Rotation.h"

#include <filesystem>

namespace Testing {

namespace {

using nlohmann::json;

class TestTaps final : public Quillmere::IClickingController {
public:
    Platform::EventView<> Clicked() override { return _clicked; }
    void Tap() { _clicked.Raise(); }

private:
    Platform::Event<> _clicked;
};

std::string Svg(const char* color) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50" viewBox="0 0 50 50">)") +
           R"(<circle cx="25" cy="25" r="24" fill=")" + color + R"("/></svg>)";
}

json Body() { return {{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}, {"_gravityScale", 0}, {"_sleepMode", "NeverSleep"}}; }

json Barber(const std::string& name, float x, const char* layer) {
    return {{"name", name},
            {"position", {x, 0}},
            {"layer", layer},
            {"components",
             {{{"type", "SpriteRenderer"}, {"_sprite", "art/barber_normal.svg"}},
              Body(),
              {{"type", "CircleCollider2D"}, {"_radius", 0.25}},
              {{"type", "TrailRenderer"}}}}};
}

} // namespace

FaceFixture::FaceFixture(std::vector<HairSpec> hairs, std::vector<BorderSpec> borders, float speed, nlohmann::json goalSettings,
                         FaceExtras extras)
    : _hairCount(static_cast<int>(hairs.size())) {
    _assets.Write("project.json", json{{"scenes", json::array({"scenes/Face.json"})},
                                       {"fixedTimestep", 0.02},
                                       {"layers", {{"Default", 0}, {"Cutter", 8}, {"Edge", 9}, {"Border", 10}, {"Hair", 11}}},
                                       {"ignoreCollisions", json::array({json::array({"Hair", "Hair"}), json::array({"Border", "Border"}),
                                                                     json::array({"Hair", "Border"}), json::array({"Edge", "Hair"})})}}
                                      .dump(2));
    _assets.Write("art/barber_normal.svg", Svg("#4a90d9"));
    _assets.Write("art/barber_crying.svg", Svg("#d94a4a"));
    _assets.Write("art/hair.svg", Svg("#3b2a1a"));
    _assets.Write("art/arrow.svg", Svg("#ffffff"));
    std::filesystem::create_directories(_assets.Path() / "sounds");
    std::vector<std::string> clips{"shave_start.wav", "shave_loop.wav", "shave_end.wav"};
    clips.insert(clips.end(), extras.sounds.begin(), extras.sounds.end());
    for (const std::string& clip : clips) {
        std::filesystem::copy_file(std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "sounds" / clip,
                                   _assets.Path() / "sounds" / clip);
    }

    json hairObjects = json::array();
    json hairPaths = json::array();
    for (size_t i = 0; i < hairs.size(); ++i) {
        const std::string name = "Hair " + std::to_string(i);
        json shavable = {{"type", hairs[i].rewarded ? "RewardedShavable" : "Shavable"}, {"_layer", json::array({"Cutter"})}};
        if (hairs[i].dependsOn) {
            shavable["_dependency"] = "Face/Hair " + std::to_string(*hairs[i].dependsOn);
        }
        hairObjects.push_back({{"name", name},
                               {"position", {hairs[i].position.x, hairs[i].position.y}},
                               {"layer", "Hair"},
                               {"components",
                                {{{"type", "SpriteRenderer"}, {"_sprite", "art/hair.svg"}},
                                 {{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}},
                                 {{"type", "BoxCollider2D"}, {"_size", {0.2, 0.2}}},
                                 shavable}}});
        hairPaths.push_back("Face/" + name);
    }
    json borderObjects = json::array();
    json borderPaths = json::array();
    for (size_t i = 0; i < borders.size(); ++i) {
        const std::string name = "Piece " + std::to_string(i);
        borderObjects.push_back({{"name", name},
                                 {"position", {borders[i].position.x, borders[i].position.y}},
                                 {"layer", "Border"},
                                 {"components",
                                  {{{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}},
                                   {{"type", "BoxCollider2D"}, {"_size", {borders[i].size.x, borders[i].size.y}}},
                                   {{"type", "LooseTrigger"}, {"_layer", json::array({"Cutter"})}}}}});
        borderPaths.push_back("Borders/" + name);
    }

    json goal = {{"type", "Hairs"}, {"_hairs", hairPaths}};
    goal.update(goalSettings);

    auto object = [](const std::string& name, json components, json extra = json::object()) {
        json o = {{"name", name}, {"components", std::move(components)}};
        o.update(extra);
        return o;
    };
    json objects = json::array();
    objects.push_back(object("Main Camera",
                             json::array({{{"type", "Camera"}, {"_orthographicSize", 5}},
                                          {{"type", "CameraBrain"}, {"_defaultBlend", 0.5}}}),
                             {{"position", {0, 0, -10}}}));
    json shots = json::array();
    for (const char* name : {"LevelStart", "Player", "CloseUp"}) {
        json shot = {{"type", "VirtualCamera"}, {"_priority", 0}};
        if (std::string(name) == "Player") {
            shot["_follow"] = "Barbers";
        }
        shots.push_back(object(name, json::array({shot}), {{"position", {0, 0, -10}}}));
    }
    objects.push_back({{"name", "Shots"}, {"children", shots}});
    objects.push_back(object("CameraInMenu", json::array({{{"type", "CameraInMenu"},
                                                           {"_playerSpectating", "Shots/Player"},
                                                           {"_closeUp", "Shots/CloseUp"}}})));

    const json rotation = {{"type", "Rotation"},           {"_rotator", "Barbers"},
                           {"_speed", speed},              {"_leftPivot", "Barbers/Left"},
                           {"_rightPivot", "Barbers/Right"}, {"_rightTrail", "Barbers/Right"},
                           {"_leftTrail", "Barbers/Left"}, {"_barbersSprites", "Barbers"},
                           {"_edgeLayer", json::array({"Edge"})},       {"_cutterLayer", json::array({"Cutter"})}};
    const json faces = {{"type", "BarbersSpritesFX"},
                        {"_rightBarber", "Barbers/Right"},
                        {"_leftBarber", "Barbers/Left"},
                        {"_rightBarberSpriteCrying", "art/barber_crying.svg"},
                        {"_leftBarberSpriteCrying", "art/barber_crying.svg"},
                        {"_rightBarberSpriteNormal", "art/barber_normal.svg"},
                        {"_leftBarberSpriteNormal", "art/barber_normal.svg"}};
    const json handsLayout = {{"type", "BarbersHands"},
                              {"_line", "Barbers/Hands/Line"},
                              {"_handsCrossing", "Barbers/Hands/Crossing"},
                              {"_leftHead", "Barbers/Hands/LeftHead"},
                              {"_rightHead", "Barbers/Hands/RightHead"},
                              {"_initialScale", 2},
                              {"_rotation", "Barbers"},
                              {"_scaleEditor", 2},
                              {"_collider", "Barbers/Hands/Line"}};
    const json line = object("Line",
                             json::array({{{"type", "LineRenderer"}, {"_positions", {{-1, 0, 0}, {1, 0, 0}}}},
                                          {{"type", "EdgeCollider2D"}, {"_points", {{-1, 0}, {1, 0}}}, {"_isTrigger", true}}}),
                             {{"layer", "Cutter"}});
    const json hands = object("Hands", json::array({handsLayout}),
                              {{"children", json::array({line, {{"name", "Crossing"}}, {{"name", "LeftHead"}},
                                                         {{"name", "RightHead"}}})}});
    objects.push_back(object("Barbers", json::array({rotation, faces}),
                             {{"children", json::array({Barber("Left", -1, "Cutter"), Barber("Right", 1, "Edge"), hands})}}));
    objects.push_back(object("CutterZone",
                             json::array({{{"type", "BoxCollider2D"}, {"_size", {0.6, 0.6}}, {"_isTrigger", true}},
                                          Body(),
                                          {{"type", "EdgeCutter"}, {"_layer", json::array({"Cutter"})}, {"_collider", "Barbers/Hands/Line"}}}),
                             {{"position", {8, 8}}}));
    objects.push_back(object("Face", json::array({goal}), {{"children", hairObjects}}));
    objects.push_back(object("Borders",
                             json::array({{{"type", "Borders"}, {"_loose", borderPaths}, {"_layer", json::array({"Cutter"})}}}),
                             {{"children", borderObjects}}));
    objects.push_back(object("Arrow", json::array({{{"type", "SpriteRenderer"}, {"_sprite", "art/arrow.svg"}},
                                                   {{"type", "TooltipArrow"}, {"_sprite", "Arrow"}, {"_period", 0.2}}})));
    json sources = json::array();
    for (const auto& [name, clip] : {std::pair{"Start", "sounds/shave_start.wav"}, std::pair{"Loop", "sounds/shave_loop.wav"},
                                     std::pair{"End", "sounds/shave_end.wav"}}) {
        sources.push_back(object(name, json::array({{{"type", "AudioSource"}, {"_clip", clip}}})));
    }
    objects.push_back(object("Shaving",
                             json::array({{{"type", "ContinuoseShavingSoundFX"},
                                           {"_start", "Shaving/Start"},
                                           {"_continuouse", "Shaving/Loop"},
                                           {"_end", "Shaving/End"},
                                           {"_endEnabled", true},
                                           {"_countdown", 0.5}}}),
                             {{"children", sources}}));
    for (const json& extra : extras.objects) {
        objects.push_back(extra);
    }
    const json scene = {{"objects", objects}};
    _assets.Write("scenes/Face.json", scene.dump(2));

    TestWorld::Options options;
    options.assets = _assets.Path();
    _world = std::make_unique<GameWorld>(options);
    _world->LoadScene(0);
    _world->Prefs().SetInt("Sounds", 1);
    _world->Prefs().SetInt("Vibrations", 1);
    if (extras.beforeStart) {
        extras.beforeStart(*this);
    }
    _world->Step(); // every component started
}

FaceFixture::~FaceFixture() {
    _hint.reset();
    _world.reset();
}

Quillmere::Rotation& FaceFixture::Rotation() { return Get<Quillmere::Rotation>("Barbers"); }
Quillmere::MainMenu::CameraInMenu& FaceFixture::Camera() { return Get<Quillmere::MainMenu::CameraInMenu>("CameraInMenu"); }
Quillmere::Goal::Hairs& FaceFixture::Goal() { return Get<Quillmere::Goal::Hairs>("Face"); }
Quillmere::Gameplay::Rules::Borders& FaceFixture::Borders() { return Get<Quillmere::Gameplay::Rules::Borders>("Borders"); }
Quillmere::Goal::TooltipArrow& FaceFixture::Arrow() { return Get<Quillmere::Goal::TooltipArrow>("Arrow"); }
Shavable& FaceFixture::Hair(int index) { return Get<Shavable>("Face/Hair " + std::to_string(index)); }
Platform::Transform& FaceFixture::Left() { return Scene().Find("Barbers/Left")->GetTransform(); }
Platform::Transform& FaceFixture::Right() { return Scene().Find("Barbers/Right")->GetTransform(); }
Platform::Transform& FaceFixture::PlayerCamera() { return Scene().Find("Shots/Player")->GetTransform(); }

void FaceFixture::WireAndStart() {
    Camera().Construct(&Get<Platform::VirtualCamera>("Shots/LevelStart"));
    Rotation().Construct(&Camera());
    _hint = std::make_unique<Quillmere::Goal::NextHairTooltip>(&PlayerCamera(), Goal().Shavables(), &Arrow(), Borders(), Goal());
    Goal().Construct(_hint.get(), &Get<Quillmere::MainMenu::Gameplay::ContinuoseShavingSoundFX>("Shaving"));
    _taps = std::make_unique<TestTaps>();
    Borders().Construct(_taps.get());
    Goal().Show();
    Camera().ToPlayer();
    Rotation().BeginRotation();
}

void FaceFixture::Tap() {
    Rotation().ChangeDirection();
    static_cast<TestTaps&>(*_taps).Tap();
}

} // namespace Testing
