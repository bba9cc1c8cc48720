// Which components the frame calls, and in what order, now that each hook goes only to the types
// that override it and activity in the hierarchy is cached.

#include "platform/Runtime.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentHooks.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Platform;

namespace {

using Journal = std::vector<std::string>;
thread_local Journal* CurrentJournal = nullptr;

void Note(const Component& c, const char* hook) {
    if (CurrentJournal != nullptr) {
        CurrentJournal->push_back(c.GetGameObject().Name() + "." + hook);
    }
}

// Overrides in every way a component can: private, protected, public, or through a base.
class Quiet final : public Component {};
class PrivateUpdate final : public Component {
    void Update() override { Note(*this, "Update"); }
};
class ProtectedFixed : public Component {
protected:
    void FixedUpdate() override { Note(*this, "FixedUpdate"); }
};
class InheritsFixed final : public ProtectedFixed {};
class PublicGizmos final : public Component {
public:
    void OnDrawGizmos() override {}
};
class Triggers final : public Component {
    void OnTriggerEnter2D(Collider2D&) override {}
    void OnTriggerExit2D(Collider2D&) override {}
};
class Visibility final : public Component {
    void OnBecameInvisible() override { Note(*this, "OnBecameInvisible"); }
    void OnBecameVisible() override {}
};

TEST(HookDispatch, ATypeIsCalledForExactlyTheHooksItOverrides) {
    struct Row {
        const char* type;
        uint8_t found;
        uint8_t expected;
    };
    const Row rows[] = {
        {"Quiet", Component::HooksOf<Quiet>(), 0},
        {"PrivateUpdate", Component::HooksOf<PrivateUpdate>(), Component::UpdateHook},
        {"ProtectedFixed", Component::HooksOf<ProtectedFixed>(), Component::FixedUpdateHook},
        {"InheritsFixed", Component::HooksOf<InheritsFixed>(), Component::FixedUpdateHook},
        {"PublicGizmos", Component::HooksOf<PublicGizmos>(), Component::DrawGizmosHook},
        {"Triggers", Component::HooksOf<Triggers>(), Component::TriggerEnterHook | Component::TriggerExitHook},
        {"Visibility", Component::HooksOf<Visibility>(),
         Component::BecameInvisibleHook | Component::BecameVisibleHook},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.found, row.expected) << row.type;
    }
}

class Updater final : public Component {
public:
    std::function<void(Updater&)> onUpdate;

private:
    void Update() override {
        Note(*this, "Update");
        if (onUpdate) {
            onUpdate(*this);
        }
    }
};

class HookOrderTest : public ::testing::Test {
protected:
    HookOrderTest() { CurrentJournal = &journal; }
    ~HookOrderTest() override { CurrentJournal = nullptr; }
    Journal Take() { return std::exchange(journal, {}); }

    Journal journal;
    Testing::TestWorld w;
    Scene& scene = w.Scene();
};

TEST_F(HookOrderTest, UpdatesFollowObjectCreationWhateverOrderTheComponentsCameIn) {
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    GameObject& c = scene.CreateObject("C");
    c.AddComponent<Updater>();
    b.AddComponent<Quiet>();
    a.AddComponent<Updater>();
    b.AddComponent<Updater>();
    w.Step();
    EXPECT_EQ(Take(), (Journal{"A.Update", "B.Update", "C.Update"}));

    // Added during the walk: on its object's place from its first started frame on.
    a.GetComponent<Updater>()->onUpdate = [&c, &a](Updater& self) {
        self.onUpdate = nullptr;
        c.AddComponent<PrivateUpdate>();
        a.AddComponent<PrivateUpdate>();
    };
    w.Step();
    EXPECT_EQ(Take(), (Journal{"A.Update", "B.Update", "C.Update"}));
    w.Step();
    EXPECT_EQ(Take(), (Journal{"A.Update", "A.Update", "B.Update", "C.Update", "C.Update"}));
}

class ThrowsOnce final : public Component {
    bool _thrown = false;
    void Update() override {
        if (!std::exchange(_thrown, true)) {
            throw std::runtime_error("once");
        }
    }
};

TEST_F(HookOrderTest, AComponentAddedInAWalkThatAThrowCutShortStillGetsItsFirstUpdate) {
    Updater& first = scene.CreateObject("A").AddComponent<Updater>();
    scene.CreateObject("B").AddComponent<ThrowsOnce>();
    first.onUpdate = [this](Updater& self) {
        self.onUpdate = nullptr;
        scene.CreateObject("C").AddComponent<Updater>();
    };
    EXPECT_THROW(w.Step(), std::runtime_error) << "the test policy passes the throw on";
    Take();
    w.Step(1, 0.001f); // too short for a physics step: Update is the first walk of the frame
    EXPECT_EQ(Take(), (Journal{"A.Update", "C.Update"}));
}

TEST_F(HookOrderTest, AComponentDestroyedOrDisabledDropsOutAndOneMadeOutsideTheFactoryStillGetsItsHooks) {
    scene.CreateObject("Early").AddComponent<Updater>();
    // Made without Component::Make: nothing is known of its type, so it is called for everything.
    scene.CreateObject("Handmade").AddComponent(std::make_unique<PrivateUpdate>());
    GameObject& late = scene.CreateObject("Late");
    Updater& lateUpdater = late.AddComponent<Updater>();
    w.Step();
    EXPECT_EQ(Take(), (Journal{"Early.Update", "Handmade.Update", "Late.Update"}));
    lateUpdater.SetEnabled(false);
    scene.DestroyImmediate(*scene.Find("Early"));
    w.Step();
    EXPECT_EQ(Take(), (Journal{"Handmade.Update"}));
    lateUpdater.SetEnabled(true);
    w.Step();
    EXPECT_EQ(Take(), (Journal{"Handmade.Update", "Late.Update"}));
}

TEST_F(HookOrderTest, ObjectHooksSkipTypesWithoutThemAndReachTheOnesWithThem) {
    GameObject& o = scene.CreateObject("O");
    o.AddComponent<Quiet>();
    o.AddComponent<Visibility>();
    w.Step();
    ComponentHooks::BecameInvisible(o);
    EXPECT_EQ(Take(), (Journal{"O.OnBecameInvisible"}));
}

// Final types are found by their type, the rest by a cast: both must find what a cast finds, on the
// object, in its children and in its parents.
class Tagged {
public:
    virtual ~Tagged() = default;
};
class TaggedQuiet final : public Component, public Tagged {};

template <class T>
T* CastSearch(const GameObject& o) {
    for (const auto& c : o.Components()) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
void ExpectFoundAsByCast(const GameObject& parent, const GameObject& child, const char* what) {
    EXPECT_EQ(parent.GetComponent<T>(), CastSearch<T>(parent)) << what;
    EXPECT_EQ(child.GetComponent<T>(), CastSearch<T>(child)) << what;
    size_t casts = 0;
    for (const auto& c : child.Components()) {
        casts += dynamic_cast<T*>(c.get()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(child.GetComponents<T>().size(), casts) << what;
    EXPECT_EQ(child.GetComponentInParent<T>(),
              CastSearch<T>(child) != nullptr ? CastSearch<T>(child) : CastSearch<T>(parent))
        << what;
    EXPECT_EQ(parent.GetComponentInChildren<T>(),
              CastSearch<T>(parent) != nullptr ? CastSearch<T>(parent) : CastSearch<T>(child))
        << what;
}

TEST(ComponentLookup, FindsFinalTypesBasesAndInterfacesAsACastWould) {
    Testing::TestWorld w;
    GameObject& parent = w.Scene().CreateObject("Parent");
    GameObject& child = w.Scene().CreateObject("Child", &parent.GetTransform());
    parent.AddComponent<Quiet>();
    parent.AddComponent<InheritsFixed>();
    child.AddComponent<PrivateUpdate>();
    child.AddComponent<TaggedQuiet>();
    child.AddComponent<Quiet>();
    ExpectFoundAsByCast<Quiet>(parent, child, "final, on both");
    ExpectFoundAsByCast<const Quiet>(parent, child, "final, const");
    ExpectFoundAsByCast<InheritsFixed>(parent, child, "final through a base");
    ExpectFoundAsByCast<ProtectedFixed>(parent, child, "the base of a final type");
    ExpectFoundAsByCast<PrivateUpdate>(parent, child, "final, only on the child");
    ExpectFoundAsByCast<TaggedQuiet>(parent, child, "final with a second base");
    ExpectFoundAsByCast<Tagged>(parent, child, "an interface");
    ExpectFoundAsByCast<PublicGizmos>(parent, child, "on neither");
    ExpectFoundAsByCast<Component>(parent, child, "any component");
    EXPECT_EQ(child.GetComponents<Quiet>().size(), 1u);
    EXPECT_EQ(parent.GetComponentsInChildren<Quiet>().size(), 2u);
}

// The cached activity agrees with the one read off the parents, whatever is activated, deactivated
// and moved about, in any order.
TEST(ActiveInHierarchy, TheCachedValueAlwaysMatchesTheParents) {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 12; ++i) {
        Transform* parent = i == 0 ? nullptr : &objects[static_cast<size_t>((i - 1) / 2)]->GetTransform();
        objects.push_back(&scene.CreateObject("O" + std::to_string(i), parent));
        objects.back()->AddComponent<Quiet>();
    }
    const auto walked = [](const GameObject& g) {
        for (const Transform* t = &g.GetTransform(); t != nullptr; t = t->Parent()) {
            if (!t->GetGameObject().ActiveSelf()) {
                return false;
            }
        }
        return true;
    };
    Random random(7);
    for (int step = 0; step < 400; ++step) {
        GameObject& g = *objects[static_cast<size_t>(random.Range(0, static_cast<int>(objects.size())))];
        switch (random.Range(0, 3)) {
        case 0: g.SetActive(!g.ActiveSelf()); break;
        case 1: {
            GameObject& p = *objects[static_cast<size_t>(random.Range(0, static_cast<int>(objects.size())))];
            if (!p.GetTransform().IsChildOf(g.GetTransform())) {
                g.GetTransform().SetParent(&p.GetTransform());
            }
            break;
        }
        default: g.GetTransform().SetParent(nullptr); break;
        }
        for (const GameObject* o : objects) {
            ASSERT_EQ(o->ActiveInHierarchy(), walked(*o)) << o->Name() << " after step " << step;
        }
    }
}

class Thrower final : public Component {
    void Update() override {
        Note(*this, "Update");
        throw std::runtime_error("update failed");
    }
};

TEST(HookErrors, UnderTheLogPolicyAThrowingHookIsReportedAndTheFrameGoesOn) {
    Journal journal;
    CurrentJournal = &journal;
    Testing::TempDir data;
    Runtime::Options options;
    options.assetsRoot = QUILLMERE_SOURCE_ASSETS;
    options.dataDirectory = data.Path();
    options.engine.errorPolicy = ErrorPolicy::Log;
    {
        Runtime runtime(options);
        LogCapture log(runtime.GetLog());
        Engine& engine = runtime.GetEngine();
        Scene& scene = engine.Scenes().CreateEmpty("log policy");
        scene.CreateObject("First").AddComponent<Thrower>();
        scene.CreateObject("Second").AddComponent<Updater>();
        engine.Frame(1.0f / 60);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(journal, (Journal{"First.Update", "Second.Update", "First.Update", "Second.Update"}));
        EXPECT_EQ(log.Count("Error in Update of 'First': update failed"), 2);
    }
    CurrentJournal = nullptr;
}

} // namespace
