#include "platform/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Platform;

// Hooks of every probe, across scenes (the old scene's probes are gone when it is checked).
std::vector<std::string> Journal;

class Probe : public Component {
public:
    std::string _id;
    Platform::Ref<GameObject> _prefab;
    const TextAsset* _note = nullptr;
    int updates = 0;

    static void Declare(ComponentDeclaration<Probe>& d) {
        d.Field("_id", &Probe::_id);
        d.Field("_prefab", &Probe::_prefab).Optional();
        d.Field("_note", &Probe::_note).Optional();
    }

protected:
    void Awake() override { Journal.push_back("Awake " + _id); }
    void Start() override { Journal.push_back("Start " + _id); }
    void Update() override {
        if (updates++ == 0) {
            Journal.push_back("Update " + _id);
        }
    }
    void OnDestroy() override { Journal.push_back("OnDestroy " + _id); }
};

// Tries to replace the scene from inside a frame.
class Loader : public Component {
public:
    int32_t _index = 0;
    bool tried = false;
    std::string error;
    static void Declare(ComponentDeclaration<Loader>& d) { d.Field("_index", &Loader::_index); }

protected:
    void Update() override {
        if (!tried) {
            tried = true;
            try {
                GetEngine().Scenes().LoadScene(_index);
            } catch (const InvalidOperationError& e) {
                error = e.what();
            }
        }
    }
};

enum Index { First, Second, Broken, WithNote, Loading };

class SceneManagerTest : public ::testing::Test {
protected:
    SceneManagerTest() {
        Journal.clear();
        _assets.Write("project.json", R"({"scenes": ["scenes/First.json", "scenes/Second.json", "scenes/Broken.json",
                                                     "scenes/WithNote.json", "scenes/Loading.json"]})");
        _assets.Write("scenes/First.json", R"({"objects": [{"name": "One", "components": [{"type": "Probe", "_id": "first"}]}]})");
        _assets.Write("scenes/Second.json", R"({"objects": [{"name": "Two", "components": [
            {"type": "Probe", "_id": "second", "_prefab": {"prefab": "prefabs/Thing.json"}}]}]})");
        _assets.Write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "_id": 3}]}]})");
        _assets.Write("scenes/WithNote.json", R"({"objects": [{"name": "N", "components": [
            {"type": "Probe", "_id": "note", "_note": "texts/note.txt"}]}]})");
        _assets.Write("scenes/Loading.json", R"({"objects": [{"name": "Loader", "components": [
            {"type": "Loader", "_index": 1}, {"type": "Probe", "_id": "loading"}]}]})");
        _assets.Write("prefabs/Thing.json", R"({"root": {"name": "Thing", "components": [{"type": "Probe", "_id": "thing"}]}})");
        _assets.Write("texts/note.txt", "a note");
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        options.registerMore = [](ComponentRegistry& r) {
            r.Register<Probe>("Probe");
            r.Register<Loader>("Loader");
        };
        _world = std::make_unique<Testing::TestWorld>(options);
    }
    ~SceneManagerTest() override { _world.reset(); }

    Testing::TestWorld& World() { return *_world; }
    SceneManager& Scenes() { return _world->Engine().Scenes(); }
    Scene* Active() { return _world->Engine().ActiveScene(); }
    Probe* ProbeAt(const char* path) {
        GameObject* o = Active() != nullptr ? Active()->Find(path) : nullptr;
        return o != nullptr ? o->GetComponent<Probe>() : nullptr;
    }
    // Steps until the background read is over; bounded so a stuck load fails instead of hanging.
    bool StepUntilRead(const SceneLoadOperation& op) {
        return World().StepUntil([&op] { return op.Progress() >= 0.9f || op.IsDone(); }, 5000);
    }

    Testing::TempDir _assets{"quillmere-scenes"};
    std::unique_ptr<Testing::TestWorld> _world;
};

using Lines = std::vector<std::string>;

TEST_F(SceneManagerTest, LoadSceneByIndexReplacesTheActiveScene) {
    EXPECT_EQ(Scenes().Count(), 5);
    World().LoadScene(First);
    EXPECT_EQ(Scenes().ActiveIndex(), First);
    ASSERT_NE(ProbeAt("One"), nullptr);
    EXPECT_EQ(Journal, Lines{"Awake first"});
    World().Step();
    EXPECT_EQ(Journal, (Lines{"Awake first", "Start first", "Update first"}));

    Journal.clear();
    World().LoadScene(Second);
    EXPECT_EQ(Scenes().ActiveIndex(), Second);
    EXPECT_EQ(Active()->Find("One"), nullptr);
    ASSERT_NE(ProbeAt("Two"), nullptr);
    // The old scene is gone before the new one is created; the prefab's template never runs.
    EXPECT_EQ(Journal, (Lines{"OnDestroy first", "Awake second"}));
    EXPECT_EQ(ProbeAt("Two")->_prefab, &World().Runtime().Assets().PrefabRoot("prefabs/Thing.json"));
}

TEST_F(SceneManagerTest, ABackgroundLoadWaitsForActivationAtNinetyPercent) {
    World().LoadScene(First);
    World().Step();
    Probe* first = ProbeAt("One");
    auto op = Scenes().LoadSceneAsync(Second);
    op->SetAllowSceneActivation(false);
    EXPECT_EQ(op->SceneIndex(), Second);
    EXPECT_FALSE(op->IsDone());

    ASSERT_TRUE(StepUntilRead(*op));
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    // Held back: the old scene keeps running, for as many frames as it takes.
    const int updates = first->updates;
    World().Step(5);
    EXPECT_EQ(ProbeAt("One"), first);
    EXPECT_EQ(first->updates, updates + 5);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_EQ(Scenes().ActiveIndex(), First);

    Journal.clear();
    op->SetAllowSceneActivation(true);
    EXPECT_EQ(ProbeAt("One"), first) << "replaced before the next frame";
    World().Step();
    EXPECT_EQ(Scenes().ActiveIndex(), Second);
    EXPECT_EQ(Active()->Find("One"), nullptr);
    EXPECT_NE(ProbeAt("Two"), nullptr);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(Journal, (Lines{"OnDestroy first", "Awake second", "Start second", "Update second"}));
}

// A run that must play again the same waits for the read at the first poll: ready one frame after the
// load began, held or not, and a broken file fails there too, however slow the read.
TEST_F(SceneManagerTest, WaitingForReadsMakesABackgroundLoadReadyAtTheNextFrame) {
    struct Row {
        int scene;
        bool allow;
        bool failed;
        int activeAfter;
    };
    for (const Row row : {Row{Second, true, false, Second}, Row{Second, false, false, First}, Row{Broken, true, true, First}}) {
        SCOPED_TRACE("scene " + std::to_string(row.scene) + (row.allow ? ", activation allowed" : ", held back"));
        World().LoadScene(First);
        World().Step();
        Scenes().SetWaitForBackgroundReads(true);
        auto op = Scenes().LoadSceneAsync(row.scene);
        op->SetAllowSceneActivation(row.allow);
        World().Step();
        EXPECT_EQ(op->Failed(), row.failed) << op->Error();
        EXPECT_FLOAT_EQ(op->Progress(), row.failed ? 0.0f : row.allow ? 1.0f : 0.9f);
        EXPECT_EQ(op->IsDone(), row.failed || row.allow);
        EXPECT_EQ(Scenes().ActiveIndex(), row.activeAfter);
        Scenes().SetWaitForBackgroundReads(false);
    }
}

TEST_F(SceneManagerTest, ABackgroundLoadOfABrokenFileFailsAndTheOldSceneRunsOn) {
    World().LoadScene(First);
    World().Step();
    Probe* first = ProbeAt("One");
    World().Log().Clear();
    auto op = Scenes().LoadSceneAsync(Broken);
    ASSERT_TRUE(World().StepUntil([&op] { return op->IsDone(); }, 5000));
    EXPECT_TRUE(op->Failed());
    EXPECT_NE(op->Error().find("scenes/Broken.json: object 'X', component 'Probe', field '_id'"), std::string::npos)
        << op->Error();
    const int updates = first->updates;
    World().Step(3);
    EXPECT_EQ(ProbeAt("One"), first);
    EXPECT_EQ(first->updates, updates + 3);
    EXPECT_EQ(Scenes().ActiveIndex(), First);
    ASSERT_EQ(World().Log().Warnings().size(), 1u);
    EXPECT_NE(World().Log().Warnings()[0].find("scenes/Broken.json"), std::string::npos);
    EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "OnDestroy first"), 0);
}

TEST_F(SceneManagerTest, AnActivationThatCannotBuildFailsTheLoadAndTheOldSceneRunsOn) {
    World().LoadScene(First);
    World().Step();
    Probe* first = ProbeAt("One");
    World().Log().Clear();
    auto op = Scenes().LoadSceneAsync(WithNote);
    op->SetAllowSceneActivation(false);
    ASSERT_TRUE(StepUntilRead(*op));
    ASSERT_FALSE(op->Failed()) << op->Error();
    // Checked, then gone before it is built.
    std::filesystem::remove(_assets.Path() / "texts/note.txt");
    op->SetAllowSceneActivation(true);
    ASSERT_NO_THROW(World().Step());
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_NE(op->Error().find("texts/note.txt"), std::string::npos) << op->Error();
    EXPECT_EQ(World().Log().Warnings().size(), 1u);
    EXPECT_EQ(ProbeAt("One"), first);
    EXPECT_EQ(Scenes().ActiveIndex(), First);
    World().Step();
    EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "Awake note"), 0);
    EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "OnDestroy first"), 0);
}

TEST_F(SceneManagerTest, AnIndexOutsideTheListIsRefused) {
    World().LoadScene(First);
    Probe* first = ProbeAt("One");
    EXPECT_THROW(World().LoadScene(-1), InvalidOperationError);
    EXPECT_THROW(World().LoadScene(Scenes().Count()), InvalidOperationError);
    EXPECT_THROW(Scenes().LoadSceneAsync(Scenes().Count()), InvalidOperationError);
    World().Step(2);
    EXPECT_EQ(ProbeAt("One"), first);
    EXPECT_EQ(Scenes().ActiveIndex(), First);
}

TEST_F(SceneManagerTest, LoadSceneDuringAFrameIsRefused) {
    World().LoadScene(Loading);
    GameObject* loaderObject = Active()->Find("Loader");
    ASSERT_NE(loaderObject, nullptr);
    auto* loader = loaderObject->GetComponent<Loader>();
    World().Step();
    ASSERT_TRUE(loader->tried);
    EXPECT_NE(loader->error.find("LoadSceneAsync"), std::string::npos) << loader->error;
    EXPECT_EQ(Active()->Find("Loader"), loaderObject);
    EXPECT_EQ(Scenes().ActiveIndex(), Loading);
    EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "Awake second"), 0);
    // Between frames it is allowed.
    World().LoadScene(Second);
    EXPECT_EQ(Scenes().ActiveIndex(), Second);
}

} // namespace

TEST_F(SceneManagerTest, ANewerLoadEndsThePendingOneAsFailed) {
    World().LoadScene(First);
    auto held = Scenes().LoadSceneAsync(Second);
    held->SetAllowSceneActivation(false);
    ASSERT_TRUE(StepUntilRead(*held));

    // A direct load wins over the one waiting; the waiting one never activates later.
    World().LoadScene(First);
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(held->Failed());
    EXPECT_NE(held->Error().find("direct load of scene 0"), std::string::npos) << held->Error();
    held->SetAllowSceneActivation(true);
    World().Step(3);
    EXPECT_EQ(Scenes().ActiveIndex(), First);

    // A second background load replaces the first one the same way.
    auto older = Scenes().LoadSceneAsync(Second);
    older->SetAllowSceneActivation(false);
    auto newer = Scenes().LoadSceneAsync(WithNote);
    EXPECT_TRUE(older->IsDone());
    EXPECT_TRUE(older->Failed());
    ASSERT_TRUE(World().StepUntil([&] { return newer->IsDone(); }, 5000));
    EXPECT_FALSE(newer->Failed()) << newer->Error();
    EXPECT_EQ(Scenes().ActiveIndex(), WithNote);
}
