/*
 * Plays the perfume finale on a small scene written to a temporary folder. PerfumeFinale::Open
 * writes the assets, builds a world with scripted input, loads the scene, makes the Construct
 * calls and then steps the first frame. It must run before the fixture's other helpers, and
 * calling it again replaces the world, which is how tests simulate a restart. The tests then drag
 * bottles through the input layer or call the cloud and the hint directly, step game time, and
 * compare events, positions and sprite state. The cloud's scene check is tested apart from this,
 * by handing scene documents to the parser.
 */
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoadError.h"

#include "data/KeyValueDataSource.h"
#include "data/Money.h"
#include "effects/ClickFX.h"
#include "perfume/DraggablePerfume.h"
#include "perfume/PerfumeCloudFX.h"
#include "perfume/PerfumeGroup.h"
#include "perfume/PerfumeTooltipFX.h"
#include "perfume/PerfumeTooltipPresenter.h"
#include "support/Expect.h"
#include "support/GameWorld.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using namespace Platform;
using namespace Quillmere::MainMenu;
using nlohmann::json;

namespace {

constexpr Color Pink{1, 0.4f, 0.7f, 1};
// Half transparent, so that comparing whole colours also catches an alpha lost on the way.
constexpr Color Blue{0.2f, 0.4f, 1, 0.5f};

// Without gravity the bottle stays where it is placed, and a body that never sleeps keeps taking
// part in physics while it is held still over a trigger. The drop trigger setting names the layer
// whose triggers count as the zone.
json Bottle(const std::string& name, Vector2 at, Color color) {
    return {{"name", name},
            {"position", {at.x, at.y}},
            {"components",
             {{{"type", "SpriteRenderer"}, {"_sprite", "art/bottle.svg"}},
              {{"type", "BoxCollider2D"}, {"_size", {1, 1}}},
              {{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}, {"_gravityScale", 0}, {"_sleepMode", "NeverSleep"}},
              {{"type", "DraggablePerfume"},
               {"_color", {color.r, color.g, color.b, color.a}},
               {"_dropTrigger", {"Drop"}}}}}};
}

// The box is two units wide and high around its centre, so a trigger at (0, 2) covers x from -1 to
// 1 and y from 1 to 3. The layer has to be one of those declared in project.json.
json Trigger(const std::string& name, Vector2 at, const char* layer) {
    return {{"name", name},
            {"position", {at.x, at.y}},
            {"layer", layer},
            {"components", {{{"type", "BoxCollider2D"}, {"_size", {2, 2}}, {"_isTrigger", true}}}}};
}

// The caller supplies the whole Animation component, while the cloud's own reference points back
// at this same object, where that component ends up.
json Cloud(const json& animation) {
    return {{"name", "Cloud"},
            {"components",
             {{{"type", "SpriteRenderer"}, {"_sprite", "art/cloud.svg"}},
              animation,
              {{"type", "PerfumeCloudFX"}, {"_animation", "Cloud"}, {"_cloudsSprite", "Cloud"}}}}};
}

// The hint's settings: one glide's time and the pause before it.
struct Hint {
    // Both values are in seconds. By default the hand appears after 1 second, glides for 2, and
    // the cycle starts over.
    float time = 2;
    float delay = 1;
};

// The finale's corner of a level, built from a small scene: two bottles below a monster whose drop
// zone (layer Drop) lies at (0, 2); a trigger on another layer half over the zone's right side; the
// cloud; and the hint, whose hand starts from the pink bottle. The camera sees 10 units of height.
class PerfumeFinale : public testing::Test {
protected:
    // `beforeStart` runs once the scene is loaded, before its first frame starts its components.
    void Open(Hint hint = {}, const std::optional<std::filesystem::path>& data = std::nullopt,
              const std::function<void()>& beforeStart = {}) {
        // With only one scene listed, index 0 is the finale. The layer names here are the ones the
        // triggers and bottles refer to.
        _assets.Write("project.json", json{{"scenes", {"scenes/PerfumeFinale.json"}},
                                           {"fixedTimestep", 0.02},
                                           {"layers", {{"Default", 0}, {"Drop", 12}, {"Other", 13}}}}
                                          .dump());
        const std::string svg =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
        for (const char* art : {"art/bottle.svg", "art/cloud.svg", "art/hand.svg"}) {
            _assets.Write(art, svg);
        }
        // Two events share one function name, which lets a test tell the first event from a later
        // one: the cloud must hide at 0.6 and ignore 0.8.
        _assets.Write("animations/cloud.json",
                      R"({"length": 1, "curves": [{"property": "scale.x", "keys": [[0, 1], [1, 2]]}],
            "events": [{"time": 0.6, "function": "Vanish"}, {"time": 0.8, "function": "Vanish"}]})");
        // Has no events at all, so that only its length of 0.5 seconds can end the cloud.
        _assets.Write("animations/silent.json",
                      R"({"length": 0.5, "curves": [{"property": "alpha", "keys": [[0, 1], [0.5, 0]]}]})");
        std::filesystem::create_directories(_assets.Path() / "sounds");
        // Overwriting is needed because a test may call Open more than once on the same folder,
        // and the copy would otherwise fail on the existing file.
        std::filesystem::copy_file(std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "sounds/click.wav",
                                   _assets.Path() / "sounds/click.wav",
                                   std::filesystem::copy_options::overwrite_existing);
        const json scene = {
            {"objects",
             {{{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}}}}},
              {{"name", "Click"},
               {"components",
                {{{"type", "AudioSource"}, {"_clip", "sounds/click.wav"}},
                 {{"type", "ClickFX"}, {"_click", "Click"}}}}},
              {{"name", "Perfumes"},
               {"components", {{{"type", "PerfumeGroup"}, {"_perfumes", {"Perfumes/Pink", "Perfumes/Blue"}}}}},
               {"children", {Bottle("Pink", {-2, -3}, Pink), Bottle("Blue", {2, -3}, Blue)}}},
              {{"name", "Monster"},
               {"children", {Trigger("Zone", {0, 2}, "Drop"), {{"name", "DropPoint"}, {"position", {0, 2.5}}}}}},
              Trigger("Stranger", {1.5f, 2}, "Other"),
              Cloud({{"type", "Animation"}, {"_clip", "animations/cloud.json"}}),
              {{"name", "Hand"}, {"components", {{{"type", "SpriteRenderer"}, {"_sprite", "art/hand.svg"}}}}},
              {{"name", "Hint"},
               {"components",
                {{{"type", "PerfumeTooltipFX"},
                  {"_hand", "Hand"},
                  {"_perfume", "Perfumes/Pink"},
                  {"_time", hint.time},
                  {"_delay", hint.delay},
                  {"_handSprite", "Hand"}},
                 {{"type", "PerfumeTooltipPresenter"}, {"_fx", "Hint"}}}}}}}};
        _assets.Write("scenes/PerfumeFinale.json", scene.dump(2));
        Testing::GameWorld::Options options;
        options.assets = _assets.Path();
        options.dataDirectory = data;
        // The old world is torn down before the new one is built, so a second Open on the same
        // data folder behaves like a restart and the two never hold that folder together.
        _world.reset();
        _world = std::make_unique<Testing::GameWorld>(options);
        // Belongs to the input of the world just made, so the pointer is taken anew on each Open.
        _input = &_world->Engine().Extension<Input>().MakeSource<ScriptedInputSource>();
        _world->LoadScene(0);
        // The composition root's wiring, as far as these Parts go.
        Group().Construct(*Find("Click")->GetComponent<ClickFX>());
        Presenter().Construct(Find("Monster/DropPoint")->GetTransform());
        // Kept in a member because the subscription has to outlast this call, and made before the
        // first frame so that no choice is missed.
        _chosen = Group().PerfumeChosen().Subscribe([this](Color c) { _colors.push_back(c); });
        if (beforeStart) {
            beforeStart();
        }
        _world->Step();
    }

    GameObject* Find(const char* path) { return _world->Scene().Find(path); }
    PerfumeGroup& Group() { return *Find("Perfumes")->GetComponent<PerfumeGroup>(); }
    // Takes the bottle's short name and looks it up under the Perfumes object on each call, so it
    // also finds the right one after a scene reload.
    DraggablePerfume& Perfume(const char* name) {
        return *Find((std::string("Perfumes/") + name).c_str())->GetComponent<DraggablePerfume>();
    }
    PerfumeCloudFX& CloudFX() { return *Find("Cloud")->GetComponent<PerfumeCloudFX>(); }
    PerfumeTooltipPresenter& Presenter() { return *Find("Hint")->GetComponent<PerfumeTooltipPresenter>(); }
    SpriteRenderer& HandSprite() { return *Find("Hand")->GetComponent<SpriteRenderer>(); }
    Vector3 HandAt() { return Find("Hand")->GetTransform().Position(); }
    // Pointer input works in screen coordinates while the tests think in world units, so points on
    // the z = 0 plane are projected through the main camera.
    Vector2 Screen(Vector2 world) {
        const Vector3 s = Camera::Main(_world->Scene())->WorldToScreenPoint({world.x, world.y, 0});
        return {s.x, s.y};
    }

    // Press on the bottle, move through `points` (a few frames held at each, so physics can tell),
    // release: all through the input layer.
    void Drag(const char* bottle, const std::vector<Vector2>& points) {
        // Presses where the bottle is at this moment. The step that follows gives the press a
        // frame of its own before the pointer moves.
        _input->Press(Screen(Find((std::string("Perfumes/") + bottle).c_str())->GetTransform().Position().XY()));
        _world->Step();
        for (const Vector2 p : points) {
            _input->MoveTo(Screen(p));
            // Four frames at 60 a second are about 0.067 s, enough for at least three physics
            // steps of 0.02 s. A single frame is shorter than one such step and might pass without
            // the trigger noticing the bottle.
            _world->Step(4);
        }
        _input->Release();
        _world->Step();
    }

    // Declared before the world so that it is destroyed after it, and the folder outlives whatever
    // reads from it.
    Testing::TempDir _assets{"quillmere-perfume"};
    std::unique_ptr<Testing::GameWorld> _world;
    ScriptedInputSource* _input = nullptr;
    // Declared after the world, so the subscription ends before the world it listens to.
    Subscription _chosen;
    // The colours chosen, in order. Open does not clear them, so a test that opens twice would see
    // the choices of both runs.
    std::vector<Color> _colors;
};

struct DragCase {
    const char* name;
    const char* bottle;
    std::vector<Vector2> path;
    // The colours expected in order; an empty list means that the drag must choose nothing.
    std::vector<Color> chosen;
};
// The test framework finds this by overload when it prints a parameter, and shows the case's name
// instead of raw bytes.
[[maybe_unused]] void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class PerfumeDrag : public PerfumeFinale, public testing::WithParamInterface<DragCase> {};

TEST_P(PerfumeDrag, ChoosesOnlyWhenReleasedInTheZoneAndAlwaysSpringsBack) {
    const DragCase& c = GetParam();
    Open();
    GameObject& bottle = *Find((std::string("Perfumes/") + c.bottle).c_str());
    const Vector3 start = bottle.GetTransform().Position();
    // Filled inside the notification, so it holds where the bottle was at that moment. Reading the
    // position after the drag would only show it back at its start.
    std::vector<Vector3> whileHeld;
    auto watch = bottle.GetComponent<DraggablePerfume>()->DroppedInZone().Subscribe(
        [&](Color) { whileHeld.push_back(bottle.GetTransform().Position()); });

    Drag(c.bottle, c.path);

    // Stops the test on a mismatch, since the loop below indexes the lists by this count.
    ASSERT_EQ(_colors.size(), c.chosen.size());
    for (size_t i = 0; i < c.chosen.size(); ++i) {
        EXPECT_EQ(_colors[i], c.chosen[i]) << "the bottle's colour, alpha included";
        // Raised before the bottle jumps back: where the finger let go, at the drag's depth.
        Testing::ExpectNear(whileHeld[i], {c.path.back().x, c.path.back().y, -10 + DraggablePerfume::DragDepth}, 1e-3f);
    }
    // Compared exactly, so a return that comes out slightly off its start fails.
    EXPECT_EQ(bottle.GetTransform().Position(), start) << "back where the drag began";
    EXPECT_FALSE(bottle.GetComponent<DraggablePerfume>()->Dragging());
    EXPECT_EQ(_world->Engine().Extension<AudioSystem>().StartedCount("sounds/click.wav"), 1) << "one click a drag";
}

// A bottle reaches 0.5 to each side, the zone covers x from -1 to 1, and the other layer's trigger
// covers 0.5 to 2.5. At x = 2.3 the bottle spans 1.8 to 2.8 and touches only the other trigger. At
// 0.9 it spans 0.4 to 1.4 and lies in both, and at -0.6 it has left the other trigger but not the
// zone.
INSTANTIATE_TEST_SUITE_P(
    Perfume, PerfumeDrag,
    testing::Values(DragCase{"IntoTheZone", "Pink", {{0, 2}}, {Pink}},
                    DragCase{"TheOtherBottleCarriesItsOwnColour", "Blue", {{-0.5f, 1.5f}}, {Blue}},
                    DragCase{"IntoTheZoneAndOutAgain", "Pink", {{0, 2}, {-3, 0}}, {}},
                    DragCase{"ElsewhereOutsideTheMonster", "Pink", {{3, -1}}, {}},
                    // Its trigger is on another layer: entering it means nothing...
                    DragCase{"OnlyOverAnotherLayersTrigger", "Blue", {{2.3f, 2}}, {}},
                    // ...and leaving it does not take the bottle out of the zone it still lies in.
                    DragCase{"OutOfAnotherLayersTriggerStillInTheZone", "Pink", {{0.9f, 2}, {-0.6f, 2}}, {Pink}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PerfumeFinale, ADragNotificationWithoutABeginDoesNotMoveTheBottle) {
    Open();
    DraggablePerfume& pink = Perfume("Pink");
    const Vector3 start = pink.GetTransform().Position();
    // The pointer is moved away first, so a bottle that wrongly followed it would end up somewhere
    // else and be noticed.
    _input->MoveTo(Screen({0, 2}));
    _world->Step();
    pink.OnDrag(PointerEventData{});
    EXPECT_EQ(pink.GetTransform().Position(), start);
    EXPECT_FALSE(pink.Dragging());
}

TEST_F(PerfumeFinale, TheCloudStaysHiddenUntilShownThenHidesAtItsFirstEventInTheChosenColour) {
    Open();
    SpriteRenderer& sprite = *Find("Cloud")->GetComponent<SpriteRenderer>();
    Animation& animation = *Find("Cloud")->GetComponent<Animation>();
    int hides = 0;
    auto s = CloudFX().CloudHides().Subscribe([&] { ++hides; });
    // Longer than the one second clip, so a cloud that played by itself would have fired both of
    // its events by now.
    _world->StepSeconds(1.5);
    EXPECT_FALSE(sprite.Enabled());
    EXPECT_FALSE(animation.IsPlaying()) << "the cloud plays only when shown";
    EXPECT_EQ(hides, 0);

    CloudFX().Show(Blue);
    EXPECT_TRUE(sprite.Enabled());
    EXPECT_EQ(sprite.GetColor(), Blue) << "half transparent as the bottle was";
    // Stops just short of the event at 0.6. The next step reaches 0.65, past the first event but
    // before the second at 0.8, so the count can only come from the first.
    _world->StepSeconds(0.55);
    EXPECT_EQ(hides, 0);
    _world->StepSeconds(0.1);
    EXPECT_EQ(hides, 1) << "at the first event";
    _world->StepSeconds(1);
    EXPECT_EQ(hides, 1) << "the clip's later event is not the hiding moment";
    EXPECT_TRUE(sprite.Enabled()) << "nothing turns the cloud off again";
    // The event that is played carries the cloud's own function name, while the shared clip still
    // has the one from its file. Renaming the event in the asset itself would reach anything else
    // that uses the clip.
    const AnimationClip* asset = _world->Runtime().Assets().Get<AnimationClip>("animations/cloud.json");
    EXPECT_EQ(asset->events.front().functionName, "Vanish") << "the asset keeps its own name";
    EXPECT_EQ(CloudFX().Hidden().functionName, PerfumeCloudFX::HiddenFunction);
    EXPECT_FLOAT_EQ(CloudFX().Hidden().time, 0.6f);
}

// A clip without an event that gets past the scene check (set from code) still ends the cloud: its
// end counts as the hiding moment, and with nothing to play the moment is now.
TEST_F(PerfumeFinale, ACloudWithoutAnEventHidesAtItsEndOrAtOnce) {
    struct Row {
        const char* name;
        const char* clip; // null: none at all
        // Seconds after Show. The silent clip's value is its length, and with no clip the event is
        // due at once.
        double hidesAt;
    };
    for (const Row& row : {Row{"SilentClip", "animations/silent.json", 0.5}, Row{"NoClip", nullptr, 0}}) {
        SCOPED_TRACE(row.name);
        // Swapped before the cloud's first frame, as a later piece of code might.
        Open({}, std::nullopt, [&] {
            // Runs after the scene is loaded but before the first step, so the world is already
            // the new one and the cloud has not started yet.
            Find("Cloud")->GetComponent<Animation>()->SetClip(
                row.clip != nullptr ? _world->Runtime().Assets().Get<AnimationClip>(row.clip) : nullptr);
        });
        // Keeping the times instead of a counter shows both when the cloud hid and that it did so
        // only once.
        std::vector<double> hides;
        auto s = CloudFX().CloudHides().Subscribe([&] { hides.push_back(_world->Engine().GetClock().time); });
        const double shownAt = _world->Engine().GetClock().time;
        CloudFX().Show(Pink);
        _world->StepSeconds(2);
        ASSERT_EQ(hides.size(), 1u);
        // The event can be noticed up to one frame late but must not come early, so the upper
        // tolerance is a frame and the lower one below covers rounding only.
        EXPECT_NEAR(hides[0] - shownAt, row.hidesAt, 1.0 / 60 + 1e-6);
        EXPECT_GE(hides[0] - shownAt, row.hidesAt - 1e-5);
    }
}

TEST(PerfumeCloudCheck, TheSceneCheckRefusesACloudThatCouldNeverHide) {
    // One cloud setup and the verdict expected of the parser. A JSON null in either of the first
    // two fields stands for something left out.
    struct Row {
        const char* name;
        json animation;      // the Animation component on the cloud's object, or null for none there
        json reference;      // the cloud's "_animation"
        std::string problem; // empty: accepted
    };
    // The opening that each refusal shares: it must name the file, the object and the component,
    // so that the faulty setting can be found.
    const std::string place = "scenes/Cloud.json: object 'Cloud', component 'PerfumeCloudFX': ";
    // Each refused row breaks one thing only. In the row whose Animation is elsewhere, the player
    // does have one with a valid clip, so being on another object is all that is wrong with it.
    const std::vector<Row> rows = {
        {"ClipWithAnEvent", {{"type", "Animation"}, {"_clip", "animations/cloud.json"}}, "Cloud", ""},
        {"ClipWithoutAnEvent",
         {{"type", "Animation"}, {"_clip", "animations/silent.json"}},
         "Cloud",
         place + "clip 'animations/silent.json' has no event"},
        {"NoClip", {{"type", "Animation"}}, "Cloud", place + "its Animation has no \"_clip\""},
        {"AnimationElsewhere", nullptr, "Player", place + "\"_animation\" must be the Animation on this object"},
        {"NoAnimation",
         {{"type", "Animation"}, {"_clip", "animations/cloud.json"}},
         nullptr,
         place + "\"_animation\" must be the Animation on this object"},
    };
    Testing::TempDir assets;
    assets.Write("project.json", R"({"scenes": ["scenes/Empty.json"]})");
    assets.Write("scenes/Empty.json", R"({"objects": []})");
    assets.Write("animations/cloud.json", R"({"length": 1, "events": [{"time": 0.5, "function": "Puff"}]})");
    assets.Write("animations/silent.json", R"({"length": 1})");
    Testing::GameWorld::Options options;
    options.assets = assets.Path();
    // One world serves all the rows, because it only supplies the assets. The scenes are parsed
    // and never loaded into it.
    Testing::GameWorld world(options);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        json cloud = {{"type", "PerfumeCloudFX"}, {"_animation", row.reference}, {"_cloudsSprite", "Cloud"}};
        json components = {{{"type", "SpriteRenderer"}}, cloud};
        if (!row.animation.is_null()) {
            // Added after the cloud that refers to it, so the accepted row also shows that the
            // check does not need the Animation to come first.
            components.push_back(row.animation);
        }
        const json scene = {
            {"objects",
             {{{"name", "Cloud"}, {"components", components}},
              {{"name", "Player"}, {"components", {{{"type", "Animation"}, {"_clip", "animations/cloud.json"}}}}}}}};
        std::vector<std::string> problems;
        try {
            // The parsed result is dropped, since only the problems thrown matter here. If nothing
            // is thrown the list stays empty, which means accepted.
            ParseSceneDocument(world.Runtime().Assets(), "scenes/Cloud.json", scene.dump(), SceneFileKind::Scene);
        } catch (const SceneLoadError& e) {
            problems = e.Problems();
        }
        if (row.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        } else {
            ASSERT_EQ(problems.size(), 1u);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix and leaves the rest of the message free.
            EXPECT_EQ(problems[0].rfind(row.problem, 0), 0u) << problems[0];
        }
    }
}

TEST_F(PerfumeFinale, TheHintGlidesFromTheBottleAfterItsDelayAndVanishesAtTheEndOfEachGlide) {
    Open({.time = 2, .delay = 1});
    const double shownAt = _world->Engine().GetClock().time;
    ASSERT_TRUE(Presenter().TryShow());
    const Vector3 bottle = Find("Perfumes/Pink")->GetTransform().Position();
    const Vector3 point = Find("Monster/DropPoint")->GetTransform().Position();
    std::vector<std::pair<double, bool>> changes; // game seconds since TryShow, shown or not
    bool shown = false;
    Vector3 firstFrame{};
    Vector3 lastShown{};
    // Five seconds hold a delay of 1, a glide of 2, another delay of 1 and the start of the second
    // glide, which would end at 6. That gives exactly three changes of visibility, at 1, 3 and 4
    // seconds.
    for (int frame = 0; frame < 5 * 60; ++frame) {
        _world->Step();
        const double now = _world->Engine().GetClock().time - shownAt;
        if (HandSprite().Enabled() != shown) {
            shown = HandSprite().Enabled();
            changes.emplace_back(now, shown);
            if (shown && changes.size() == 1) {
                firstFrame = HandAt();
            }
        }
        // Overwritten on each frame of the first glide, so it ends up as the last place the hand
        // was seen before vanishing. The change count keeps the second glide out.
        if (shown && changes.size() == 1) {
            lastShown = HandAt();
        }
    }
    const std::vector<std::pair<double, bool>> expected = {{1, true}, {3, false}, {4, true}};
    ASSERT_EQ(changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(changes[i].second, expected[i].second);
        EXPECT_NEAR(changes[i].first, expected[i].first, 1.0 / 60 + 1e-6) << "change " << i;
    }
    Testing::ExpectNear(firstFrame, bottle, 1e-4f, "the first frame of a glide puts the hand on the bottle");
    // The way from (-2, -3) to (0, 2.5) is about 5.85 units in 120 frames, or roughly 0.05 a
    // frame, so a limit of 0.2 allows a few frames. The hand vanishes as the glide completes and
    // so is never seen on the point itself.
    EXPECT_LT((lastShown - point).Magnitude(), 0.2f);
    EXPECT_GT((lastShown - point).Magnitude(), 0.0f) << "just short of the drop point";
}

TEST_F(PerfumeFinale, TheHintStartsEachFrameFromWhereTheBottleIsNow) {
    Open({.time = 2, .delay = 1});
    ASSERT_TRUE(Presenter().TryShow());
    // The frame in which the hand first shows is the glide's zero, so the clock is read right here
    // and not when TryShow is called.
    ASSERT_TRUE(_world->StepUntil([this] { return HandSprite().Enabled(); }, 200));
    const double start = _world->Engine().GetClock().time;
    _world->StepSeconds(1); // half-way through the first glide
    Find("Perfumes/Pink")->GetTransform().SetPosition({-4, 0, 0});
    _world->Step();
    // One second and one frame into a glide of two gives about 0.508. From the bottle's new place
    // at (-4, 0) to (0, 2.5), the hand should be near (-1.97, 1.27). A start remembered from the
    // beginning of the glide would give another point.
    const float t = static_cast<float>((_world->Engine().GetClock().time - start) / 2);
    const Vector3 point = Find("Monster/DropPoint")->GetTransform().Position();
    const Vector3 from{-4, 0, 0};
    Testing::ExpectNear(HandAt(), from + (point - from) * t, 1e-4f);
}

TEST_F(PerfumeFinale, AZeroGlideIsNeverSeenAndHidingStopsTheHandWhereItIs) {
    Open({.time = 0, .delay = 0.5f});
    ASSERT_TRUE(Presenter().TryShow());
    // Three seconds cover several delays of 0.5, and each frame is checked, so even a single frame
    // of the hand would fail.
    for (int frame = 0; frame < 3 * 60; ++frame) {
        _world->Step();
        ASSERT_FALSE(HandSprite().Enabled()) << "frame " << frame;
    }
    // True although the hand was never visible: the answer depends on whether the hint is running,
    // not on what can be seen.
    ASSERT_TRUE(Presenter().TryHide());

    // No data folder is passed, so nothing stored by the first world stands in the way of showing
    // the hint again.
    Open({.time = 2, .delay = 1});
    EXPECT_FALSE(Presenter().TryHide()) << "nothing was shown in this scene load";
    ASSERT_TRUE(Presenter().TryShow());
    // One second of delay and one of glide, which leaves the hand half-way along.
    _world->StepSeconds(2);
    ASSERT_TRUE(HandSprite().Enabled());
    const Vector3 there = HandAt();
    EXPECT_TRUE(Presenter().TryHide());
    EXPECT_FALSE(HandSprite().Enabled()) << "at once, mid-glide";
    EXPECT_FALSE(Presenter().TryHide());
    // Longer than a full cycle of three seconds, so a hint that was still running would have shown
    // the hand again.
    _world->StepSeconds(4);
    EXPECT_FALSE(HandSprite().Enabled());
    EXPECT_EQ(HandAt(), there);
}

// The mark is stored when the hint shows and needs no save of its own: the next save of anything
// else (the coins added right after, at a win) makes it durable, and a later run finds it.
TEST_F(PerfumeFinale, TheHintShowsOncePerInstallation) {
    // The rows differ only in whether something else is saved before the world closes, and that
    // decides whether the mark is there after the restart.
    struct Row {
        const char* name;
        bool laterSave;
        bool shownAgain;
    };
    for (const Row& row : {Row{"ACoinSaveKeepsTheMark", true, false}, Row{"NothingSavedBeforeTheEnd", false, true}}) {
        SCOPED_TRACE(row.name);
        Testing::TempDir data{"quillmere-perfume-data"};
        Open({}, data.Path());
        EXPECT_TRUE(Presenter().TryShow());
        EXPECT_EQ(_world->Prefs().GetInt(PerfumeTooltipPresenter::TooltipShownKey), 1);
        EXPECT_FALSE(Presenter().TryShow()) << "a second call in the same scene load";
        EXPECT_TRUE(Presenter().TryHide()) << "still the first launch";
        if (row.laterSave) {
            // Adding coins saves the preferences, and the mark goes to disk along with them.
            Quillmere::MainMenu::Economy::Money money(
                Quillmere::Data::KeyValueDataSource::DataSourcePlayerPrefs(_world->Prefs()));
            money.Add(10);
        }
        _world->LoadScene(0);
        // Loading the scene again makes new components, so the presenter has to be given its drop
        // point once more. Only the stored mark can refuse the hint here, because this presenter
        // has not shown anything.
        Presenter().Construct(Find("Monster/DropPoint")->GetTransform());
        EXPECT_FALSE(Presenter().TryShow()) << "a later scene load of the same run";

        Open({}, data.Path()); // a restart on the same data folder
        // Without a save in between, the mark was lost with the old world, so the hint is offered
        // again.
        EXPECT_EQ(Presenter().TryShow(), row.shownAgain);
    }
}

TEST_F(PerfumeFinale, ChoosingAPerfumeHidesTheHint) {
    Open();
    ASSERT_TRUE(Presenter().TryShow());
    // One second of delay and half a second of glide, so the hand is visible when the choice is
    // made.
    _world->StepSeconds(1.5);
    ASSERT_TRUE(HandSprite().Enabled());
    // What the win presenter does with the choice.
    auto hide = Group().PerfumeChosen().Subscribe([this](Color) { Presenter().TryHide(); });
    // The hint points at the pink bottle, but the blue one is dragged: choosing any perfume has to
    // end it.
    Drag("Blue", {{0, 2}});
    EXPECT_EQ(_colors, std::vector<Color>{Blue});
    EXPECT_FALSE(HandSprite().Enabled());
    EXPECT_FALSE(Presenter().Launched());
    // As long as a full delay and glide, so the hand would have reappeared if the choice had only
    // hidden it for the moment.
    _world->StepSeconds(3);
    EXPECT_FALSE(HandSprite().Enabled());
}

} // namespace
