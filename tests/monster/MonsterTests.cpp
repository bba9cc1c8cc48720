/*
 * Tests how a stored level number becomes a monster on the screen, from the factory's choice of
 * template and the loading of data files to the copy's looks, outline and beard highlight. The
 * fixture writes small asset files to a temporary folder, opens a world on them and loads a scene
 * holding the factory. Level numbers pass through the saved preferences, which the tests change
 * directly and read back from disk. Tests of the view copy a template and step the world once so
 * that it starts, then call it and inspect its child objects.
 */
#include "data/Levels.h"
#include "effects/LineRendererBlinking.h"
#include "goal/Hairs.h"
#include "monster/HighlightBeardFX.h"
#include "monster/MonsterFactory.h"
#include "monster/MonsterInMenu.h"
#include "monster/MonsterView.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneFile.h"
#include "player/Borders.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Quillmere::MainMenu::MonsterInMenu;
using Quillmere::MainMenu::MonsterView;
using Quillmere::MainMenu::Monsters::Levels;
using Quillmere::MainMenu::Monsters::MonsterFactory;

namespace {

// The color is pasted unescaped between the quotes of the fill attribute, so it has to be a plain
// SVG color such as "#808080".
std::string Svg(const char* color) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill=")") +
           color + R"("/></svg>)";
}

// A monster template with everything its view refers to; the body starts on the happy look, so the
// view's start has something to change.
std::string Template(const std::string& data) {
    // References are paths that begin at the root's name, so renaming "Monster" means changing
    // them all. The body carries both the picture and the hairs, which is why _monster and _goal
    // name the same object. The beard's tint has three different channels, so a test can tell a
    // kept tint from a lost one.
    return R"({"root": {"name": "Monster", "components": [{"type": "MonsterView", "_data": ")" + data + R"(",
        "_bubbleDialog": "Monster/Bubble", "_monster": "Monster/Body", "_highlight": "Monster/Beard",
        "_startCamera": "Monster/Start Shot", "_positionToStartGame": "Monster/Landing", "_goal": "Monster/Body",
        "_borders": "Monster/Borders", "_photos": "Monster/Photos", "_outlineBlinking": "Monster/Outline",
        "_pointToInsertPerfume": "Monster/Perfume Point"}],
      "children": [
        {"name": "Body", "components": [{"type": "SpriteRenderer", "_sprite": "art/happy.svg"},
                                        {"type": "Hairs", "_hairs": []}]},
        {"name": "Bubble", "components": [{"type": "SpriteRenderer", "_sprite": "art/bubble.svg"}]},
        {"name": "Beard", "components": [{"type": "SpriteRenderer", "_sprite": "art/beard.svg", "_color": [0.2, 0.4, 0.6, 1]},
                                         {"type": "HighlightBeardFX", "_sprite": "Monster/Beard"}]},
        {"name": "Start Shot", "position": [0, 1, -10], "components": [{"type": "VirtualCamera", "_follow": null}]},
        {"name": "Landing", "position": [0.5, -1]},
        {"name": "Borders", "components": [{"type": "Borders"}]},
        {"name": "Photos"},
        {"name": "Outline", "components": [{"type": "LineRenderer", "_positions": [[0, 0], [1, 0]]},
                                           {"type": "LineRenderersGroup"},
                                           {"type": "LineRendererBlinking", "_group": "Monster/Outline"}]},
        {"name": "Perfume Point", "position": [0, 2]}]}})";
}

// Only the spawn point varies. The height of 0.7 is not zero, so a copy placed at the origin by
// mistake would not pass for one placed at its spawn point.
std::string Data(float x) {
    return R"({"notShaved": "art/not_shaved.svg", "shavedUnhappy": "art/unhappy.svg", "shavedHappy": "art/happy.svg",
              "positionToSpawn": [)" + std::to_string(x) + ", 0.7]}";
}

// Three monsters in the order of play, a factory over them, and a level scene to copy them into.
class MonsterScene : public testing::Test {
protected:
    // The factory's list in the level scene is written out by hand, so changing this count means
    // changing that list too.
    static constexpr int Templates = 3;

    // The order matters: the files have to exist before the world is opened on their folder, and
    // the level model is built over that world's preferences. Template i gets its spawn point at x
    // = 10 * i, so 0, 10 and 20 tell the three apart.
    MonsterScene() {
        _assets.Write("project.json", R"({"scenes": ["scenes/Level.json"]})");
        for (const char* name : {"not_shaved", "unhappy", "happy", "bubble", "beard"}) {
            _assets.Write(std::string("art/") + name + ".svg", Svg("#808080"));
        }
        for (int i = 0; i < Templates; ++i) {
            const std::string n = std::to_string(i);
            _assets.Write("monsters/m" + n + ".json", Data(static_cast<float>(i) * 10));
            _assets.Write("prefabs/monsters/m" + n + ".json", Template("monsters/m" + n + ".json"));
        }
        _assets.Write("scenes/Level.json", R"({"objects": [{"name": "Factory", "components": [{"type": "MonsterFactory",
            "_monsters": [{"prefab": "prefabs/monsters/m0.json"}, {"prefab": "prefabs/monsters/m1.json"},
                          {"prefab": "prefabs/monsters/m2.json"}]}]}]})");
        Testing::GameWorld::Options options;
        options.assets = _assets.Path();
        world = std::make_unique<Testing::GameWorld>(options);
        world->LoadScene(0);
        levels = std::make_unique<Levels>(world->Prefs());
    }

    // Looked up on each call and not kept, because loading the scene again replaces the object.
    MonsterFactory& Factory() { return *world->Scene().Find("Factory")->GetComponent<MonsterFactory>(); }
    // Asking for the root builds the template if nothing has built it yet. A test about when
    // templates are built must therefore finish its checks before it calls this.
    MonsterView& TemplateView(int i) {
        return *world->Runtime().Assets().PrefabRoot("prefabs/monsters/m" + std::to_string(i) + ".json").GetComponent<MonsterView>();
    }
    // The level's copy, made as the level start makes it, and started.
    MonsterView& Copy(int i = 0, const std::function<void(MonsterView&)>& beforeStart = {}) {
        // The start runs in the step and not in Instantiate, which leaves room for beforeStart to
        // change what the start will find. The returned reference is valid until the copy or its
        // scene is destroyed.
        MonsterView& source = TemplateView(i);
        MonsterView& copy = world->Scene().Instantiate(source, source.PositionToSpawn(), 0.0f);
        if (beforeStart) {
            beforeStart(copy);
        }
        world->Step();
        return copy;
    }
    // Names the look by its picture's file name without folder and extension, so "art/happy.svg"
    // reads as "happy". The sprite is reported even when its renderer is disabled, so visibility
    // has to be checked separately.
    std::string Look(MonsterView& view) {
        const Platform::Sprite* s = Child(view, "Body").GetComponent<Platform::SpriteRenderer>()->Sprite();
        return s == nullptr ? "none" : s->path.stem().string();
    }
    // Searches the scene the view itself belongs to, so it works for a template as well as for a
    // copy. The result is dereferenced unchecked: the name must exist under the view.
    static Platform::GameObject& Child(MonsterView& view, const std::string& name) {
        return *view.GetGameObject().GetScene().Find(view.GetGameObject().Path() + "/" + name);
    }
    static Platform::SpriteRenderer& Beard(MonsterView& view) {
        return *Child(view, "Beard").GetComponent<Platform::SpriteRenderer>();
    }
    // Opens a second set of preferences over the same folder, so it sees what was saved and not
    // what the running world merely holds in memory.
    std::string StoredOnDisk() const {
        Platform::PlayerPrefs fresh(world->DataDirectory());
        return fresh.HasKey("Level") ? std::to_string(fresh.GetInt("Level")) : "none";
    }

    // Members are destroyed in reverse order: the level model first, then the world whose
    // preferences it uses, and the folder of files last.
    Testing::TempDir _assets{"quillmere-monster"};
    std::unique_ptr<Testing::GameWorld> world;
    std::unique_ptr<Levels> levels;
};

} // namespace

// Levels count from 1 and templates from 0, so level 3 picks template 2 and stays 3. Level 4 is
// past the three templates: it picks template 0 and the stored number becomes 1. Zero and negative
// numbers take the same way out.
TEST_F(MonsterScene, TheStoredLevelPicksTheTemplateAndWrapsToTheFirstStoringOne) {
    struct Row {
        int32_t stored;
        int expected;        // template index
        int32_t storedAfter; // in the model and on disk
    };
    const std::vector<Row> rows = {
        {1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 0, 1}, {9, 0, 1},
        // Never written by the game: the first monster, and the cycle goes on from there.
        {0, 0, 1}, {-7, 0, 1},
    };
    // Constructed once for all rows, which shows that the factory reads the level again at each
    // peek.
    Factory().Construct(levels.get());
    for (const Row& row : rows) {
        SCOPED_TRACE("stored level " + std::to_string(row.stored));
        // The row's value is saved too, so the disk starts out with the old number and can show 1
        // after a wrap only if the factory saved it.
        world->Prefs().SetInt("Level", row.stored);
        world->Prefs().Save();
        EXPECT_EQ(&Factory().PeekMonster(), &TemplateView(row.expected));
        EXPECT_EQ(levels->GetLevel(), row.storedAfter);
        EXPECT_EQ(StoredOnDisk(), std::to_string(row.storedAfter)) << "a wrap is saved at once";
    }
}

// Level 2 stands for template 1, in the middle of the list, so building the first one or building
// them all would both show.
TEST_F(MonsterScene, ATemplateIsBuiltWhenItIsFirstPickedNotWithTheScene) {
    const auto built = [this](int i) {
        return world->Runtime().Assets().HasTemplate("prefabs/monsters/m" + std::to_string(i) + ".json");
    };
    EXPECT_FALSE(built(0) || built(1) || built(2)) << "the scene's load checked them and built none";
    Factory().Construct(levels.get());
    world->Prefs().SetInt("Level", 2);
    MonsterView& picked = Factory().PeekMonster();
    EXPECT_TRUE(built(1));
    EXPECT_FALSE(built(0) || built(2));
    // This comparison comes after the checks on what is built, since TemplateView would build the
    // template by itself.
    EXPECT_EQ(&picked, &TemplateView(1));
    EXPECT_EQ(&Factory().PeekMonster(), &picked) << "built once";
}

// Peeking does not move the player on: three calls return the same template and the level stays 2.
// Saving is left to the wrap, where the number really changes.
TEST_F(MonsterScene, PeekingInsideTheRangeWritesNothing) {
    Factory().Construct(levels.get());
    world->Prefs().SetInt("Level", 2);
    world->Prefs().Save();
    // A value left unsaved would be written by any save the factory made.
    world->Prefs().SetInt("Unsaved", 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(&Factory().PeekMonster(), &TemplateView(1));
    }
    EXPECT_EQ(levels->GetLevel(), 2);
    Platform::PlayerPrefs fresh(world->DataDirectory());
    EXPECT_FALSE(fresh.HasKey("Unsaved"));
}

// A component added in code never went through the scene file's checks, so an empty factory can
// exist here. It accepts its model and is stopped only when it is asked for a monster.
TEST_F(MonsterScene, TheFactoryNeedsItsModelAndItsTemplates) {
    EXPECT_THROW(Factory().PeekMonster(), Platform::AssertionError) << "before Construct";
    EXPECT_THROW(Factory().Construct(nullptr), Platform::AssertionError);
    EXPECT_FALSE(Factory().IsConstructed());
    auto& bare = world->Scene().CreateObject("Bare").AddComponent<MonsterFactory>();
    bare.Construct(levels.get());
    EXPECT_THROW(bare.PeekMonster(), Platform::AssertionError) << "no monster to return";
}

// The list is checked while the scene file is read, so a bad entry is reported with the file, the
// object and the component and does not wait for the level that would pick it.
TEST_F(MonsterScene, AFactoryFileWithoutAMonsterTemplateIsRefusedNamingIt) {
    struct Row {
        std::string what;
        std::string monsters; // the field's JSON, or "" to leave it out
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"an empty list", "[]", {"field '_monsters'", "at least one"}},
        {"none given", "", {"field '_monsters'", "missing"}},
        {"a prefab without a view", R"([{"prefab": "prefabs/plain.json"}])", {"prefabs/plain.json", "has no MonsterView"}},
        {"an object of the file without a view", R"(["Factory"])", {"object 'Factory' has no MonsterView"}},
    };
    _assets.Write("prefabs/plain.json", R"({"root": {"name": "Plain"}})");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The empty text leaves the field out altogether, while "[]" writes it with nothing in it.
        // The two give different messages.
        const std::string field = row.monsters.empty() ? "" : R"(, "_monsters": )" + row.monsters;
        const std::string file = "scenes/Refused.json";
        _assets.Write(file, R"({"objects": [{"name": "Factory", "components": [{"type": "MonsterFactory")" + field + "}]}]}");
        try {
            Platform::ReadSceneFile(world->Runtime().Assets(), file, Platform::SceneFileKind::Scene);
            ADD_FAILURE() << "accepted";
        } catch (const Platform::SceneLoadError& e) {
            const std::string text = e.what();
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the place of the error.
            EXPECT_EQ(text.rfind(file + ": object 'Factory', component 'MonsterFactory'", 0), 0u) << text;
            for (const std::string& part : row.expected) {
                EXPECT_NE(text.find(part), std::string::npos) << text;
            }
        }
    }
}

// A position of two numbers gets z = 0, and the "$comment" key is let through although other
// unknown keys are refused.
TEST_F(MonsterScene, MonsterDataReadsItsLooksAndSpawnPoint) {
    _assets.Write("monsters/flat.json", R"({"$comment": "z left out", "notShaved": "art/not_shaved.svg",
        "shavedUnhappy": "art/unhappy.svg", "shavedHappy": "art/happy.svg", "positionToSpawn": [1.5, -2]})");
    const MonsterInMenu* data = world->Runtime().Assets().Get<MonsterInMenu>("monsters/flat.json");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->notShaved->path.stem(), "not_shaved");
    EXPECT_EQ(data->shavedUnhappy->path.stem(), "unhappy");
    EXPECT_EQ(data->shavedHappy->path.stem(), "happy");
    EXPECT_EQ(data->positionToSpawn, (Platform::Vector3{1.5f, -2, 0}));
}

TEST_F(MonsterScene, ABrokenMonsterDataFileIsRefusedNamingTheFileAndTheKey) {
    struct Row {
        std::string what;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::string looks = R"("notShaved": "art/not_shaved.svg", "shavedUnhappy": "art/unhappy.svg", "shavedHappy": "art/happy.svg")";
    // Several rows lack later keys as well, yet the message must speak of the key the row is
    // about. In the last row 1e39 is a valid JSON number and fits a double, but it is above a
    // float's largest value of about 3.4e38.
    const std::vector<Row> rows = {
        {"not JSON", R"({"notShaved": )", {"line 1, column", "not valid JSON"}},
        {"a list at the top", "[]", {"expected an object at the top"}},
        {"a key mistyped", R"({"notshaved": "art/not_shaved.svg"})", {"unknown key \"notshaved\""}},
        {"a look left out", R"({"notShaved": "art/not_shaved.svg", "shavedUnhappy": "art/unhappy.svg", "positionToSpawn": [0, 0]})",
         {"\"shavedHappy\": missing"}},
        {"a look that is no path", R"({"notShaved": 3})", {"\"notShaved\": expected the path of a sprite", "the number 3"}},
        {"a missing picture", R"({"notShaved": "art/not_shaved.svg", "shavedUnhappy": "art/gone.svg"})",
         {"\"shavedUnhappy\"", "art/gone.svg", "does not exist"}},
        {"a picture that is no sprite", R"({"notShaved": "monsters/m1.json"})", {"\"notShaved\"", "is not a sprite"}},
        {"no position", "{" + looks + "}", {"\"positionToSpawn\": missing"}},
        {"a short position", "{" + looks + R"(, "positionToSpawn": [1]})", {"\"positionToSpawn\": expected [x, y]", "[1]"}},
        {"a position beyond a float", "{" + looks + R"(, "positionToSpawn": [0, 1e39]})", {"\"positionToSpawn\"", "numbers a float holds"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        // Each row gets a file name of its own, so no row can be answered with data loaded for an
        // earlier one, and the message has to name exactly this file.
        const std::string data = "monsters/broken" + std::to_string(i) + ".json";
        _assets.Write(data, row.text);
        // The view's other references are written as null, which leaves the data file as the thing
        // to be refused.
        const std::string scene = R"({"objects": [{"name": "Monster", "components": [{"type": "MonsterView", "_data": ")" +
                                  data + R"(", "_bubbleDialog": null, "_monster": null, "_highlight": null,
            "_startCamera": null, "_positionToStartGame": null, "_goal": null, "_borders": null, "_photos": null,
            "_outlineBlinking": null, "_pointToInsertPerfume": null}]}]})";
        try {
            Platform::ParseSceneDocument(world->Runtime().Assets(), "scenes/Data.json", scene, Platform::SceneFileKind::Scene);
            ADD_FAILURE() << "accepted";
        } catch (const Platform::SceneLoadError& e) {
            const std::string text = e.what();
            // The message leads from the outside in: scene file, object, component, field, then
            // the data file. The row's own parts may stand anywhere in the text.
            EXPECT_EQ(text.rfind("scenes/Data.json: object 'Monster', component 'MonsterView', field '_data': asset '" + data + "': ", 0), 0u)
                << text;
            for (const std::string& part : row.expected) {
                EXPECT_NE(text.find(part), std::string::npos) << text;
            }
        }
    }
}

// The data is the one reference that may not be null. The first row leaves the key out and the
// second gives it as null. The inserted text carries its own trailing comma so that the JSON
// around it stays valid in both cases.
TEST_F(MonsterScene, AViewFileMustNameItsData) {
    for (const char* data : {"", R"("_data": null, )"}) {
        SCOPED_TRACE(data);
        const std::string scene = std::string(R"({"objects": [{"name": "Monster", "components": [{"type": "MonsterView", )") +
                                  data + R"("_bubbleDialog": null, "_monster": null, "_highlight": null,
            "_startCamera": null, "_positionToStartGame": null, "_goal": null, "_borders": null, "_photos": null,
            "_outlineBlinking": null, "_pointToInsertPerfume": null}]}]})";
        try {
            Platform::ParseSceneDocument(world->Runtime().Assets(), "scenes/NoData.json", scene, Platform::SceneFileKind::Scene);
            ADD_FAILURE() << "accepted";
        } catch (const Platform::SceneLoadError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("scenes/NoData.json: object 'Monster', component 'MonsterView', field '_data': ", 0), 0u)
                << e.what();
        }
    }
}

TEST_F(MonsterScene, ACopyStartsUnshavedWithItsBubbleAndPhotosHidden) {
    // Puts the copy in the opposite of the expected state before its start, so the checks below
    // can pass only if the start sets each of these itself.
    MonsterView& view = Copy(1, [](MonsterView& v) {
        // Whatever the template left them as.
        Child(v, "Body").GetComponent<Platform::SpriteRenderer>()->SetEnabled(false);
        Child(v, "Bubble").SetActive(true);
        Child(v, "Photos").SetActive(true);
    });
    EXPECT_EQ(Look(view), "not_shaved");
    EXPECT_TRUE(Child(view, "Body").GetComponent<Platform::SpriteRenderer>()->Enabled());
    EXPECT_FALSE(Child(view, "Bubble").ActiveSelf());
    EXPECT_FALSE(Child(view, "Photos").ActiveSelf());
    EXPECT_EQ(Beard(view).GetColor(), (Platform::Color{0.2f, 0.4f, 0.6f, 0})) << "the highlight starts clear, its tint kept";
    EXPECT_TRUE(Child(TemplateView(1), "Bubble").ActiveSelf()) << "the template itself never runs";

    // What the other flows take from it is the copy's own, where the copy stands.
    EXPECT_EQ(view.PositionToSpawn(), (Platform::Vector3{10, 0.7f, 0}));
    EXPECT_EQ(view.GetTransform().Position(), view.PositionToSpawn());
    EXPECT_EQ(view.PositionToStartGame(), (Platform::Vector3{10.5f, -0.3f, 0}));
    view.GetTransform().SetPosition({0, 0, 0});
    EXPECT_EQ(view.PositionToStartGame(), (Platform::Vector3{0.5f, -1, 0})) << "read where the point is now";
    EXPECT_EQ(view.Goal(), Child(view, "Body").GetComponent<Quillmere::Goal::Hairs>());
    EXPECT_EQ(view.Borders(), Child(view, "Borders").GetComponent<Quillmere::Gameplay::Rules::Borders>());
    EXPECT_EQ(view.StartCamera(), Child(view, "Start Shot").GetComponent<Platform::VirtualCamera>());
    EXPECT_EQ(view.PerfumeDropPoint(), &Child(view, "Perfume Point").GetTransform());
}

// Hiding the monster switches off its renderer and leaves the picture in place, so look and
// visibility are separate columns. MakeShaved changes only the picture, while MakeHappy also
// switches the renderer on. The bubble and the photos can be hidden or shown without regard to
// their present state.
TEST_F(MonsterScene, LooksBubbleAndPhotosFollowTheCallsOfALevel) {
    enum class Call { ShowTalking, HideTalking, HideBanner, MakeShaved, MakeHappy, HideMonster, ShowPhotos };
    struct Row {
        std::string what;
        std::vector<Call> calls;
        std::string look;
        bool shown;
        bool bubble;
        bool photos;
    };
    using C = Call;
    const std::vector<Row> rows = {
        {"talking", {C::ShowTalking}, "not_shaved", true, true, false},
        {"hide talking when hidden", {C::HideTalking}, "not_shaved", true, false, false},
        {"hide banner when hidden", {C::HideBanner, C::HideBanner}, "not_shaved", true, false, false},
        {"banner hidden at the entrance", {C::ShowTalking, C::HideBanner, C::MakeShaved}, "unhappy", true, false, false},
        {"talking hidden at the win", {C::ShowTalking, C::HideTalking}, "not_shaved", true, false, false},
        {"a replay shaves again", {C::MakeShaved, C::MakeShaved}, "unhappy", true, false, false},
        {"shaving leaves a hidden body hidden", {C::HideMonster, C::MakeShaved}, "unhappy", false, false, false},
        {"the whole win", {C::MakeShaved, C::MakeHappy, C::HideMonster, C::ShowPhotos}, "happy", false, false, true},
        {"happy after hidden shows it again", {C::MakeShaved, C::HideMonster, C::MakeHappy}, "happy", true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MonsterView& view = Copy();
        // No frame is stepped between the calls and the checks, so each call must take effect
        // before it returns.
        for (Call c : row.calls) {
            switch (c) {
            case C::ShowTalking: view.ShowTalking(); break;
            case C::HideTalking: view.HideTalking(); break;
            case C::HideBanner: view.HideBanner(); break;
            case C::MakeShaved: view.MakeShaved(); break;
            case C::MakeHappy: view.MakeHappy(); break;
            case C::HideMonster: view.HideMonster(); break;
            case C::ShowPhotos: view.ShowPhotos(); break;
            }
        }
        EXPECT_EQ(Look(view), row.look);
        EXPECT_EQ(Child(view, "Body").GetComponent<Platform::SpriteRenderer>()->Enabled(), row.shown);
        EXPECT_EQ(Child(view, "Bubble").ActiveSelf(), row.bubble);
        EXPECT_EQ(Child(view, "Photos").ActiveSelf(), row.photos);
        // Child finds objects by path, and copies of one template would share it. The old copy is
        // removed, and a step run, before the next row makes its own.
        world->Scene().Destroy(view.GetGameObject());
        world->Step();
    }
}

// Unlike the bubble, the outline keeps strict pairs: a show needs a stopped outline and a hide
// needs a blinking one. A fresh copy is stopped, so hiding it first is already refused. The
// refused call leaves the state as it was.
TEST_F(MonsterScene, TheOutlineRefusesADoubleShowAndADoubleHide) {
    MonsterView& view = Copy();
    auto& outline = *Child(view, "Outline").GetComponent<Quillmere::Core::Presentation::Line::LineRendererBlinking>();
    // Turns the outcome into text so that the sequence below reads as a list. Only the expected
    // exception type is caught, and any other one fails the test.
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Platform::InvalidOperationError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { view.HideOutline(); }), "Already stopped");
    EXPECT_EQ(message([&] { view.ShowOutline(); }), "no error");
    EXPECT_EQ(message([&] { view.ShowOutline(); }), "Already blinking");
    EXPECT_TRUE(outline.BlinkEnabled());
    EXPECT_EQ(message([&] { view.HideOutline(); }), "no error");
    EXPECT_EQ(message([&] { view.HideOutline(); }), "Already stopped");
    EXPECT_FALSE(outline.BlinkEnabled());
}

// The alpha follows |0.6 * sin(t / 0.75)|. It peaks at 0.6 when t / 0.75 is a quarter turn, that
// is at 0.75 * pi / 2 = 1.178 s. At 2 s the curve would still give about 0.27, so the clear ending
// is a write of its own and not the curve running out.
TEST_F(MonsterScene, TheBeardPulsesOnceForTwoSecondsAndEndsClear) {
    MonsterView& view = Copy();
    world->StepSeconds(0.3); // not at the clock's start
    // Other sequences may already be running, so the pulse is counted as a difference from this
    // number.
    const size_t idle = world->Scene().Sequences().Count();
    const double start = world->Engine().GetClock().time;
    view.HighlightBeard(2);
    EXPECT_EQ(world->Scene().Sequences().Count(), idle + 1);
    EXPECT_EQ(Beard(view).GetColor().a, 0.0f) << "the first frame is written inside the call";
    float peak = 0;
    double peakAt = 0;
    float previous = 0;
    bool fellAfterPeak = true;
    // Frame times are sums of small steps and may miss 2 by a rounding error. The tolerance keeps
    // such a frame as the last one, and the curve check below leaves it out because it holds the
    // cleared value.
    while (world->Engine().GetClock().time - start < 2 - Platform::WaitTolerance) {
        world->Step();
        const double t = world->Engine().GetClock().time - start;
        const float alpha = Beard(view).GetColor().a;
        if (t < 2 - Platform::WaitTolerance) {
            EXPECT_NEAR(alpha, std::abs(0.6 * std::sin(t / 0.75)), 1e-4) << "at " << t << " s";
        }
        // The falling part is checked from 1.25 s, a little after the expected peak, since the
        // highest sampled frame need not lie exactly on it. A later value above the peak would
        // land in the first branch and move peakAt instead.
        if (alpha > peak) {
            peak = alpha;
            peakAt = t;
        } else if (t > 1.25 && t < 2 - Platform::WaitTolerance) {
            fellAfterPeak = fellAfterPeak && alpha < previous;
        }
        previous = alpha;
    }
    EXPECT_NEAR(peak, 0.6f, 1e-3f);
    // The peak can be seen only at a frame, so its time is allowed to be off by one frame.
    EXPECT_NEAR(peakAt, 1.178, Testing::TestWorld::DefaultDelta);
    EXPECT_TRUE(fellAfterPeak);
    EXPECT_EQ(Beard(view).GetColor(), (Platform::Color{0.2f, 0.4f, 0.6f, 0})) << "exactly clear at 2 s, tint kept";
    // Ended: nothing writes the alpha any more.
    EXPECT_EQ(world->Scene().Sequences().Count(), idle);
    // A value set by hand shows whether anything still writes: a pulse left running would
    // overwrite the 0.5 within the next 30 frames.
    Beard(view).SetColor({0.2f, 0.4f, 0.6f, 0.5f});
    world->Step(30);
    EXPECT_EQ(Beard(view).GetColor().a, 0.5f);
}

// With no time to run, the first write is also the clearing one, so no sequence is left for the
// next frame. The alpha starts at 0.8 to make that write visible.
TEST_F(MonsterScene, AZeroHighlightClearsAtOnceAndEnds) {
    MonsterView& view = Copy();
    Beard(view).SetColor({0.2f, 0.4f, 0.6f, 0.8f});
    const size_t idle = world->Scene().Sequences().Count();
    view.HighlightBeard(0);
    EXPECT_EQ(Beard(view).GetColor().a, 0.0f);
    EXPECT_EQ(world->Scene().Sequences().Count(), idle) << "ended inside the call";
    Beard(view).SetColor({0.2f, 0.4f, 0.6f, 0.5f});
    world->Step(5);
    EXPECT_EQ(Beard(view).GetColor().a, 0.5f);
}

// The long pulse starts first and lasts 2 s, the short one starts at 0.5 s and lasts 0.5 s. A new
// pulse does not stop or restart the one already running.
TEST_F(MonsterScene, TwoPulsesRunSideBySideAndEachClearsAtItsEnd) {
    MonsterView& view = Copy();
    const size_t idle = world->Scene().Sequences().Count();
    auto now = [this] { return world->Engine().GetClock().time; };
    auto curve = [](double since) { return static_cast<float>(std::abs(0.6 * std::sin(since / 0.75))); };
    const double first = now();
    view.HighlightBeard(2);
    world->StepSeconds(0.5);
    const double second = now();
    view.HighlightBeard(0.5);
    EXPECT_EQ(world->Scene().Sequences().Count(), idle + 2);
    // Both write every frame; the one started later writes last.
    world->StepSeconds(0.25);
    // The two curves are well apart here: the later pulse is at 0.25 s with about 0.20 and the
    // earlier at 0.75 s with about 0.50, so the check can tell whose value won.
    EXPECT_NEAR(Beard(view).GetColor().a, curve(now() - second), 1e-4f);
    world->StepSeconds(0.25);
    EXPECT_EQ(Beard(view).GetColor().a, 0.0f) << "the short one's end";
    EXPECT_EQ(world->Scene().Sequences().Count(), idle + 1);
    // The short pulse's clear was the last write of its final frame. One more frame is needed
    // before the long one's value shows again.
    world->Step();
    EXPECT_NEAR(Beard(view).GetColor().a, curve(now() - first), 1e-4f) << "the long one goes on";
    // The long pulse has had just over 1 s by now, so another second takes it past its 2 s.
    world->StepSeconds(1);
    EXPECT_EQ(Beard(view).GetColor().a, 0.0f);
    EXPECT_EQ(world->Scene().Sequences().Count(), idle);
}

// A pulse belongs to its component: whatever takes the monster away ends it, and nothing it left
// behind runs on freed memory (the asan preset checks that part).
TEST_F(MonsterScene, APulseEndsWithWhatTakesTheMonsterAway) {
    // The ways a monster can go: only the beard, the whole object at the next chance or at once,
    // and the scene with everything in it. The world is passed in because destroying and reloading
    // are done through it.
    struct Row {
        std::string what;
        std::function<void(Testing::GameWorld&, MonsterView&)> takeAway;
    };
    const std::vector<Row> rows = {
        {"the highlight destroyed", [](Testing::GameWorld& w, MonsterView& v) { w.Scene().Destroy(Child(v, "Beard")); }},
        {"the monster destroyed", [](Testing::GameWorld& w, MonsterView& v) { w.Scene().Destroy(v.GetGameObject()); }},
        {"the monster destroyed at once", [](Testing::GameWorld& w, MonsterView& v) { w.Scene().DestroyImmediate(v.GetGameObject()); }},
        {"the scene reloaded", [](Testing::GameWorld& w, MonsterView&) { w.LoadScene(0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MonsterView& view = Copy();
        view.HighlightBeard(2);
        world->StepSeconds(0.5);
        // From here on the view may be gone, so only the world is used. The pulse had 1.5 s left
        // and the 2 s stepped below would cover them.
        row.takeAway(*world, view);
        EXPECT_NO_THROW(world->StepSeconds(2));
        EXPECT_EQ(world->Scene().Sequences().Count(), 0u);
    }
}

// Half a second in, the alpha is about 0.6 * sin(0.67) = 0.37. It has to stay there through the
// inactive time and after it: a pulse that resumed would write a different value in the last half
// second.
TEST_F(MonsterScene, APulseEndsWhenTheMonsterGoesInactive) {
    MonsterView& view = Copy();
    view.HighlightBeard(2);
    world->StepSeconds(0.5);
    const float held = Beard(view).GetColor().a;
    EXPECT_GT(held, 0.0f);
    view.GetGameObject().SetActive(false);
    world->StepSeconds(0.5);
    view.GetGameObject().SetActive(true);
    world->StepSeconds(0.5);
    EXPECT_EQ(Beard(view).GetColor().a, held) << "a deactivated pulse does not come back";
}
