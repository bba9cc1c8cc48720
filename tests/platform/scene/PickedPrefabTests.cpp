// A list of prefab references of which a stored number picks the one used: a scene load reads and
// checks that one with the scene, and each of the others when a load picks it.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/PrefabRef.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Platform;

// Loads a scene whose Shelf lists three prefabs, one of them broken, while a stored number says
// which is used. Store saves that number, PickStored turns it into an index, and a load must then
// either give the picked template or be refused in exactly the words FullCheck collects from a
// check of every element. Direct and background loads both run through the fixture's world. The
// later tests cover a missing prefab file, a background load overtaken by another, and how long a
// parsed prefab is held.
class Thing : public Component {
public:
    std::string _id;
    static void Declare(ComponentDeclaration<Thing>& d) { d.Field("_id", &Thing::_id); }
};

// Element n for stored n, the first for anything outside the list.
size_t PickStored(int32_t stored, size_t count) {
    // With three elements, 2 gives 2, while 3, 9 and -1 give 0. An empty list gives 0 too, so the
    // result is a valid index only when count is above zero.
    return stored < 0 || static_cast<size_t>(stored) >= count ? 0 : static_cast<size_t>(stored);
}

class Shelf : public Component {
public:
    std::vector<PrefabRef<Thing>> _things;
    static void Declare(ComponentDeclaration<Shelf>& d) {
        // The key must stay the one Store writes and PickedId reads, and PickedId must use the
        // same function, or the test would look at another element than the load picked.
        d.Field("_things", &Shelf::_things).Required().PickedBy("Pick", &PickStored);
    }
};

constexpr const char* Scene = "scenes/Shelf.json";

class PickedPrefabs : public ::testing::Test {
protected:
    PickedPrefabs() {
        _assets.Write("project.json", R"({"scenes": ["scenes/Shelf.json"]})");
        // Element 1 names an object its file does not have; element 2 is sound.
        _assets.Write(Scene, R"({"objects": [{"name": "Shelf", "components": [{"type": "Shelf", "_things": [
            {"prefab": "prefabs/A.json"}, {"prefab": "prefabs/Broken.json"}, {"prefab": "prefabs/C.json"}]}]}]})");
        _assets.Write("prefabs/A.json", R"({"root": {"name": "A", "components": [{"type": "Thing", "_id": "a"}]}})");
        // The number 2 stands where Thing declares a string, so the check fails on field _id of
        // object B, although the file exists and is well-formed JSON.
        _assets.Write("prefabs/Broken.json", R"({"root": {"name": "B", "components": [{"type": "Thing", "_id": 2}]}})");
        _assets.Write("prefabs/C.json", R"({"root": {"name": "C", "components": [{"type": "Thing", "_id": "c"}]}})");
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        options.registerMore = [](ComponentRegistry& r) {
            r.Register<Thing>("Thing");
            r.Register<Shelf>("Shelf");
        };
        // Built last, when the files are on disk and the options carry their folder and the two
        // types the scene names.
        _world = std::make_unique<Testing::TestWorld>(options);
    }

    SceneManager& Scenes() { return _world->Engine().Scenes(); }
    void Store(int32_t pick) {
        _world->Prefs().SetInt("Pick", pick);
        ASSERT_TRUE(_world->Prefs().Save());
    }
    // What a check of every element (the lint's, a tool's) says of the scene file.
    std::string FullCheck() {
        try {
            ReadSceneFile(_world->Runtime().Assets(), Scene, SceneFileKind::Scene);
        } catch (const SceneLoadError& e) {
            // Only the message is kept; an empty string means that no element was refused.
            return e.what();
        }
        return {};
    }
    std::string PickedId() {
        // Needs a loaded scene with a Shelf, since the pointers are used untested.
        Shelf* shelf = Scenes().Active()->Find("Shelf")->GetComponent<Shelf>();
        const size_t picked = PickStored(_world->Prefs().GetInt("Pick"), shelf->_things.size());
        return shelf->_things[picked]->_id;
    }

    // Declared before the world, so the folder is destroyed after the world that uses it.
    Testing::TempDir _assets{"quillmere-picked"};
    std::unique_ptr<Testing::TestWorld> _world;
};

TEST_F(PickedPrefabs, ALoadChecksThePickedTemplateAndLeavesTheOthersForTheLoadThatPicksThem) {
    const std::string full = FullCheck();
    ASSERT_NE(full.find("prefabs/Broken.json: object 'B', component 'Thing', field '_id'"), std::string::npos) << full;
    ASSERT_NE(full.find("scenes/Shelf.json: object 'Shelf', component 'Shelf', field '_things': prefab "
                        "'prefabs/Broken.json' is broken (see above)"),
              std::string::npos)
        << full;
    struct Row {
        int32_t stored;
        const char* id; // the picked template's, or null where the load is refused
    };
    // The refused row comes last because its final expectation needs a scene from an earlier row
    // still running. 9 lies outside the three elements and falls back to the first, hence a.
    for (const Row row : {Row{0, "a"}, Row{2, "c"}, Row{9, "a"}, Row{1, nullptr}}) {
        SCOPED_TRACE(row.stored);
        Store(row.stored);
        if (row.id != nullptr) {
            ASSERT_NO_THROW(_world->LoadScene(0));
            EXPECT_EQ(PickedId(), row.id);
            continue;
        }
        // Refused directly and in the background in the words of the check of every element.
        try {
            _world->LoadScene(0);
            ADD_FAILURE() << "accepted";
        } catch (const SceneLoadError& e) {
            EXPECT_EQ(std::string(e.what()), full);
        }
        EXPECT_TRUE(Scenes().Refusal().empty()) << "a direct load's refusal is its caller's";
        // The same load in the background throws nothing here: its refusal is read from the
        // operation and from the manager.
        const auto op = Scenes().LoadSceneAsync(0);
        ASSERT_TRUE(_world->StepUntil([&op] { return op->IsDone(); }, 5000));
        EXPECT_TRUE(op->Failed());
        EXPECT_TRUE(op->Refused());
        EXPECT_EQ(op->Error(), full);
        EXPECT_EQ(Scenes().Refusal(), full);
        EXPECT_EQ(Scenes().Active()->Find("Shelf")->GetComponent<Shelf>()->_things.size(), 3u) << "the old scene runs on";
    }
}

TEST_F(PickedPrefabs, AnUnpickedTemplateThatIsNotThereIsRefusedAtOnce) {
    _assets.Write(Scene, R"({"objects": [{"name": "Shelf", "components": [{"type": "Shelf", "_things": [
        {"prefab": "prefabs/A.json"}, {"prefab": "prefabs/Gone.json"}]}]}]})");
    // Element 0 is picked and sound, so the refusal can only come from the unpicked one. A broken
    // file waits until it is picked; an absent one does not.
    Store(0);
    try {
        _world->LoadScene(0);
        ADD_FAILURE() << "accepted";
    } catch (const SceneLoadError& e) {
        EXPECT_EQ(std::string(e.what()), "scenes/Shelf.json: object 'Shelf', component 'Shelf', field '_things': asset "
                                         "'prefabs/Gone.json' does not exist under assets/");
    }
}

TEST_F(PickedPrefabs, AFailureThatIsNoRefusalLeavesNoneToEndOn) {
    Store(0);
    _world->LoadScene(0);
    const auto first = Scenes().LoadSceneAsync(0);
    const auto second = Scenes().LoadSceneAsync(0);
    // The second request ends the first before a single step is run, and as a failure only:
    // nothing was wrong with the files, so it is not a refusal.
    EXPECT_TRUE(first->Failed());
    EXPECT_FALSE(first->Refused());
    ASSERT_TRUE(_world->StepUntil([&second] { return second->IsDone(); }, 5000));
    EXPECT_FALSE(second->Failed()) << second->Error();
    EXPECT_TRUE(Scenes().Refusal().empty());
}

// A prefab's description is held until its template is built, then let go: a level's is megabytes.
TEST_F(PickedPrefabs, APrefabsDescriptionGoesOnceItsTemplateIsBuilt) {
    AssetDatabase& assets = _world->Runtime().Assets();
    // Held weakly, because a shared pointer in the test would keep the description alive and the
    // expiry below could never be seen.
    const std::weak_ptr<const SceneDescription> read = assets.ReadPrefab("prefabs/A.json");
    EXPECT_FALSE(read.expired()) << "kept for the checks that ask again";
    EXPECT_EQ(assets.ReadPrefab("prefabs/A.json"), read.lock());
    // Building the template is the step that lets the description go; the checks before it must
    // therefore come first.
    const GameObject& root = assets.PrefabRoot("prefabs/A.json");
    EXPECT_TRUE(read.expired());
    EXPECT_EQ(&assets.PrefabRoot("prefabs/A.json"), &root) << "the template stays";
    ASSERT_NE(assets.ReadPrefab("prefabs/A.json"), nullptr) << "read again when a check names it";
}

} // namespace
