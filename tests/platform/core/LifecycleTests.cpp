#include "platform/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include "support/TestWorld.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Platform;

namespace {

using Journal = std::vector<std::string>;

// Components made by other components at run time cannot be handed a journal before their Awake, so
// every probe writes to the journal of the running test.
thread_local Journal* CurrentJournal = nullptr;

class Probe : public Component {
public:
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onStart;
    bool noteFixedUpdate = false; // off: most tests care about the frame calls only

protected:
    void Note(const char* hook) {
        // The fixture's world outlives its journal pointer by the teardown of its scene.
        if (CurrentJournal != nullptr) {
            CurrentJournal->push_back(GetGameObject().Name() + "." + hook);
        }
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) {
            onStart(*this);
        }
    }
    void FixedUpdate() override {
        if (noteFixedUpdate) {
            Note("FixedUpdate");
        }
    }
    void Update() override {
        Note("Update");
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() { CurrentJournal = &journal; }
    ~LifecycleTest() override { CurrentJournal = nullptr; }

    Probe& Add(const std::string& name, Transform* parent = nullptr) {
        return scene.CreateObject(name, parent).AddComponent<Probe>();
    }
    // The journal since the last call.
    Journal Take() { return std::exchange(journal, {}); }
    int CountOf(const std::string& line) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }

    Journal journal;
    Testing::TestWorld w;
    Scene& scene = w.Scene();
};

TEST_F(LifecycleTest, ABatchIsAwakenedWholeBeforeAnyStart) {
    scene.BeginBuild();
    Add("A");
    Probe& b = Add("B");
    Add("C", &b.GetTransform());
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(b.IsAwake());
    scene.EndBuild();

    EXPECT_EQ(Take(), (Journal{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"}));
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstFixedUpdateAndUpdate) {
    Add("A").noteFixedUpdate = true;
    // 0.05 s frames give two or three physics steps each.
    w.Step(3, 0.05f);
    EXPECT_EQ(CountOf("A.Start"), 1);
    EXPECT_EQ(CountOf("A.FixedUpdate"), 7);
    EXPECT_EQ(CountOf("A.Update"), 3);
    const Journal expectedStart{"A.Awake",       "A.OnEnable",    "A.Start",
                                "A.FixedUpdate", "A.FixedUpdate", "A.Update"};
    EXPECT_EQ(Journal(journal.begin(), journal.begin() + 6), expectedStart);
}

TEST_F(LifecycleTest, AComponentAddedAtRunTimeAwakesAtOnceAndStartsNextFrame) {
    Probe& spawner = Add("Spawner");
    Probe* spawned = nullptr;
    spawner.onUpdate = [&](Probe& self) {
        if (spawned == nullptr) {
            spawned = &self.GetScene().CreateObject("Spawned").AddComponent<Probe>();
            EXPECT_TRUE(spawned->IsAwake());
            EXPECT_FALSE(spawned->IsStarted());
        }
    };
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"Spawner.Awake", "Spawner.OnEnable", "Spawner.Start", "Spawner.Update",
                               "Spawned.Awake", "Spawned.OnEnable"}));
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"Spawned.Start", "Spawner.Update", "Spawned.Update"}));

    // Outside a frame too: Awake inside AddComponent.
    GameObject& later = scene.CreateObject("Later");
    auto& c = later.AddComponent<Probe>();
    EXPECT_TRUE(c.IsAwake());
    EXPECT_EQ(Take(), (Journal{"Later.Awake", "Later.OnEnable"}));
}

struct InactiveCase {
    const char* name;
    bool inactiveParent; // otherwise the object itself is inactive
};
[[maybe_unused]] void PrintTo(const InactiveCase& c, std::ostream* os) { *os << c.name; }


class InactiveObjects : public LifecycleTest, public ::testing::WithParamInterface<InactiveCase> {};

TEST_P(InactiveObjects, GetNothingUntilActivatedThenAwakeAndStart) {
    GameObject& parent = scene.CreateObject("Parent");
    GameObject& child = scene.CreateObject("Child", &parent.GetTransform());
    GameObject& switched = GetParam().inactiveParent ? parent : child;
    switched.SetActive(false);
    Probe& probe = child.AddComponent<Probe>();

    w.Step(3, 0.05f);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(probe.IsAwake());
    EXPECT_FALSE(probe.IsActiveAndEnabled());

    switched.SetActive(true);
    EXPECT_EQ(Take(), (Journal{"Child.Awake", "Child.OnEnable"}));
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"Child.Start", "Child.Update"}));

    // Switching off again stops the frame calls; switching on does not create or start it again.
    switched.SetActive(false);
    w.Step(2);
    EXPECT_EQ(Take(), (Journal{"Child.OnDisable"}));
    switched.SetActive(true);
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"Child.OnEnable", "Child.Update"}));
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, InactiveObjects,
                         ::testing::Values(InactiveCase{"Self", false}, InactiveCase{"Parent", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDeactivates) {
    GameObject& hidden = scene.CreateObject("Hidden");
    hidden.SetActive(false);
    Probe& probe = Add("A");
    w.Step(1);
    Take();

    probe.GetTransform().SetParent(&hidden.GetTransform());
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"A.OnDisable"}));
    probe.GetTransform().SetParent(nullptr);
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"A.OnEnable", "A.Update"}));
}

TEST_F(LifecycleTest, ADisabledComponentIsAwakenedButNotStartedOrUpdated) {
    scene.BeginBuild();
    Probe& probe = Add("A");
    probe.SetEnabled(false);
    scene.EndBuild();
    w.Step(3, 0.05f);
    EXPECT_EQ(Take(), (Journal{"A.Awake"}));
    EXPECT_FALSE(probe.IsStarted());

    probe.SetEnabled(true);
    EXPECT_EQ(Take(), (Journal{"A.OnEnable"}));
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"A.Start", "A.Update"}));

    probe.SetEnabled(false);
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"A.OnDisable"}));
}

TEST_F(LifecycleTest, AComponentEnabledByAnotherStartInTheSameFrameStillStarts) {
    Probe& late = Add("Late");
    Probe& enabler = Add("Enabler");
    late.SetEnabled(false);
    enabler.onStart = [&late](Probe&) { late.SetEnabled(true); };
    Take();

    w.Step(1);
    EXPECT_TRUE(late.IsStarted());
    EXPECT_EQ(Take(),
              (Journal{"Enabler.Start", "Late.OnEnable", "Late.Start", "Late.Update", "Enabler.Update"}));
}

class SelfDestroyingAwake : public Component {
public:
    int after = 0;

protected:
    void Awake() override {
        GetScene().DestroyImmediate(GetGameObject());
        // Still in memory: it is freed once the engine is done with it.
        ++after;
    }
};

TEST_F(LifecycleTest, AnObjectDestroyedInItsOwnAwakeGoesQuietly) {
    w.Step(1);
    scene.CreateObject("Doomed").AddComponent<SelfDestroyingAwake>();
    EXPECT_EQ(scene.Find("Doomed"), nullptr);
    EXPECT_TRUE(scene.Objects().empty());
    w.Step(2);
    EXPECT_TRUE(scene.Objects().empty());
}

class SelfDestroyingOnEnable : public Component {
public:
    bool armed = false;

protected:
    void OnEnable() override {
        if (armed) {
            GetScene().DestroyImmediate(GetGameObject());
        }
    }
    void Update() override { CurrentJournal->push_back("update of a destroyed component"); }
};

class DestroyedInOnEnable : public LifecycleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DestroyedInOnEnable, LeavesNothingToStart) {
    GameObject& o = scene.CreateObject("Doomed");
    auto& c = o.AddComponent<SelfDestroyingOnEnable>();
    const bool byActivation = GetParam();
    if (byActivation) {
        o.SetActive(false);
    } else {
        c.SetEnabled(false);
    }
    w.Step(1); // its start is passed over while it is off
    c.armed = true;
    if (byActivation) {
        o.SetActive(true);
    } else {
        c.SetEnabled(true);
    }
    EXPECT_TRUE(scene.Objects().empty());
    w.Step(2);
    EXPECT_TRUE(journal.empty());
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, DestroyedInOnEnable, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "SetActive" : "SetEnabled"; });

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrame) {
    Probe& killer = Add("Killer");
    Probe& victim = Add("Victim");
    Add("Child", &victim.GetTransform());
    w.Step(1);
    Take();

    bool foundAfterDestroy = false;
    bool childFoundAfterDestroy = false;
    killer.onUpdate = [&](Probe& self) {
        self.GetScene().Destroy(*self.GetScene().Find("Victim"));
        foundAfterDestroy = self.GetScene().Find("Victim") != nullptr;
        childFoundAfterDestroy = self.GetScene().Find("Victim/Child") != nullptr;
        self.onUpdate = nullptr;
    };
    w.Step(1);

    EXPECT_TRUE(foundAfterDestroy);
    EXPECT_TRUE(childFoundAfterDestroy);
    // The victim still runs its frame; it goes, with its child, after everything else.
    EXPECT_EQ(Take(), (Journal{"Killer.Update", "Victim.Update", "Child.Update", "Victim.OnDisable",
                               "Victim.OnDestroy", "Child.OnDisable", "Child.OnDestroy"}));
    EXPECT_EQ(scene.Find("Victim"), nullptr);
    EXPECT_EQ(scene.Find("Victim/Child"), nullptr);
    EXPECT_EQ(scene.RootObjects().size(), 1u);

    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"Killer.Update"}));
}

TEST_F(LifecycleTest, DestroyImmediateRemovesTheObjectAndItsChildrenAtOnce) {
    Probe& parent = Add("Parent");
    Add("Child", &parent.GetTransform());
    Add("Other");
    w.Step(1);
    Take();

    scene.DestroyImmediate(parent.GetGameObject());
    EXPECT_EQ(Take(),
              (Journal{"Parent.OnDisable", "Parent.OnDestroy", "Child.OnDisable", "Child.OnDestroy"}));
    EXPECT_EQ(scene.Find("Parent"), nullptr);
    EXPECT_EQ(scene.Find("Parent/Child"), nullptr);
    EXPECT_EQ(scene.Objects().size(), 1u);
    w.Step(1);
    EXPECT_EQ(Take(), (Journal{"Other.Update"}));
}

TEST_F(LifecycleTest, AnObjectThatNeverAwokeHearsNoOnDestroy) {
    GameObject& o = scene.CreateObject("Sleeper");
    o.SetActive(false);
    o.AddComponent<Probe>();
    scene.Destroy(o);
    w.Step(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(scene.Objects().empty());
}

enum class Target { Earlier, Later, Self };

struct DestroyDuringUpdateCase {
    const char* name;
    Target target;
    bool immediate;
    Journal expected; // the frame in which B destroys
};
[[maybe_unused]] void PrintTo(const DestroyDuringUpdateCase& c, std::ostream* os) { *os << c.name; }


class DestroyDuringUpdate : public LifecycleTest,
                            public ::testing::WithParamInterface<DestroyDuringUpdateCase> {};

TEST_P(DestroyDuringUpdate, IsSafeAndSkipsWhatIsGone) {
    const auto& c = GetParam();
    Add("A");
    Probe& b = Add("B");
    Add("C");
    w.Step(1);
    Take();

    int touchedAfter = 0;
    b.onUpdate = [&](Probe& self) {
        const char* name = c.target == Target::Earlier ? "A" : c.target == Target::Later ? "C" : "B";
        GameObject& victim = *self.GetScene().Find(name);
        if (c.immediate) {
            self.GetScene().DestroyImmediate(victim);
        } else {
            self.GetScene().Destroy(victim);
        }
        // The destroyer may still be itself: its memory lives until the update loop is over.
        touchedAfter += self.Enabled() ? 1 : 0;
    };
    w.Step(1);
    EXPECT_EQ(Take(), c.expected);
    EXPECT_EQ(touchedAfter, 1);
    EXPECT_EQ(scene.Objects().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, DestroyDuringUpdate,
    ::testing::Values(
        DestroyDuringUpdateCase{
            "ImmediateLater", Target::Later, true, {"A.Update", "B.Update", "C.OnDisable", "C.OnDestroy"}},
        DestroyDuringUpdateCase{"ImmediateEarlier",
                                Target::Earlier,
                                true,
                                {"A.Update", "B.Update", "A.OnDisable", "A.OnDestroy", "C.Update"}},
        DestroyDuringUpdateCase{"ImmediateSelf",
                                Target::Self,
                                true,
                                {"A.Update", "B.Update", "B.OnDisable", "B.OnDestroy", "C.Update"}},
        DestroyDuringUpdateCase{"DeferredLater",
                                Target::Later,
                                false,
                                {"A.Update", "B.Update", "C.Update", "C.OnDisable", "C.OnDestroy"}},
        DestroyDuringUpdateCase{"DeferredSelf",
                                Target::Self,
                                false,
                                {"A.Update", "B.Update", "C.Update", "B.OnDisable", "B.OnDestroy"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Both the parent and its child queued in one frame, in either order: the child goes with the parent.
class DestroyParentAndChild : public LifecycleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DestroyParentAndChild, InOneFrame) {
    Probe& parent = Add("Parent");
    Probe& child = Add("Child", &parent.GetTransform());
    Add("Other");
    w.Step(1);
    Take();

    if (GetParam()) {
        scene.Destroy(parent.GetGameObject());
        scene.Destroy(child.GetGameObject());
    } else {
        scene.Destroy(child.GetGameObject());
        scene.Destroy(parent.GetGameObject());
    }
    w.Step(1);
    EXPECT_EQ(CountOf("Parent.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Child.OnDestroy"), 1);
    EXPECT_EQ(scene.Objects().size(), 1u);
    EXPECT_EQ(scene.Objects().front()->Name(), "Other");
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, DestroyParentAndChild, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "ParentFirst" : "ChildFirst"; });

TEST_F(LifecycleTest, DestroyingTwiceIsHarmless) {
    Probe& a = Add("A");
    w.Step(1);
    scene.Destroy(a.GetGameObject());
    scene.Destroy(a.GetGameObject());
    w.Step(1);
    EXPECT_EQ(CountOf("A.OnDestroy"), 1);
    EXPECT_TRUE(scene.Objects().empty());
}

class Thrower : public Component {
public:
    bool armed = true;

protected:
    void Update() override {
        if (armed) {
            armed = false;
            throw std::runtime_error("update failed");
        }
    }
};

TEST_F(LifecycleTest, AnExceptionInAHookReachesTheCallerAndTheSceneGoesOn) {
    scene.CreateObject("Thrower").AddComponent<Thrower>();
    Probe& victim = Add("Victim");
    EXPECT_THROW(w.Step(1), std::runtime_error);

    // The scene still removes what is destroyed and runs its frames.
    scene.DestroyImmediate(victim.GetGameObject());
    EXPECT_EQ(scene.Objects().size(), 1u);
    Add("Later");
    w.Step(1);
    EXPECT_EQ(CountOf("Later.Update"), 1);
}

TEST_F(LifecycleTest, AStartThatThrowsDoesNotCostTheOthersTheirStart) {
    Probe& a = Add("A");
    Probe& b = Add("B");
    a.onStart = [](Probe&) { throw std::runtime_error("start failed"); };
    EXPECT_THROW(w.Step(1), std::runtime_error);
    EXPECT_TRUE(a.IsStarted());

    w.Step(1);
    EXPECT_TRUE(b.IsStarted());
    EXPECT_EQ(CountOf("A.Start"), 1);
    EXPECT_EQ(CountOf("B.Start"), 1);
    EXPECT_EQ(CountOf("B.Update"), 1);
}

TEST_F(LifecycleTest, TearingTheSceneDownDestroysEveryAwakeComponent) {
    Probe& parent = Add("Parent");
    Add("Child", &parent.GetTransform());
    GameObject& sleeper = scene.CreateObject("Sleeper");
    sleeper.SetActive(false);
    sleeper.AddComponent<Probe>();
    w.Step(1);
    Take();

    w.NewScene("next");
    EXPECT_EQ(Take(),
              (Journal{"Parent.OnDisable", "Parent.OnDestroy", "Child.OnDisable", "Child.OnDestroy"}));
}

class SpawnsOnDestroy : public Component {
protected:
    void OnDestroy() override {
        // Unloading must survive objects made while it runs (an effect left behind, say).
        GetScene().CreateObject("Debris " + GetGameObject().Name()).AddComponent<Probe>();
        GetGameObject().AddComponent<Probe>();
    }
};

TEST_F(LifecycleTest, TearingTheSceneDownSurvivesObjectsMadeInOnDestroy) {
    for (int i = 0; i < 20; ++i) {
        scene.CreateObject("Spawner " + std::to_string(i)).AddComponent<SpawnsOnDestroy>();
    }
    w.Step(1);
    Take();
    w.NewScene("next");
    EXPECT_EQ(CountOf("Debris Spawner 0.OnDestroy"), 1);
    EXPECT_EQ(CountOf("Debris Spawner 19.OnDestroy"), 1);
}

TEST_F(LifecycleTest, ALayerOutsideTheRangeIsAMisuse) {
    GameObject& o = scene.CreateObject("A");
    for (int bad : {-1, 32}) {
        EXPECT_THROW(o.SetLayer(bad), InvalidOperationError);
    }
    o.SetLayer(31);
    EXPECT_EQ(o.Layer(), 31);
}

} // namespace
