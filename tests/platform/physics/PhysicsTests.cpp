#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using Journal = std::vector<std::string>;

// Components made at run time cannot be handed a journal before they wake, so they write to the
// running test's.
thread_local Journal* CurrentJournal = nullptr;

constexpr int Default = 0;
constexpr int Cutter = 8;
constexpr int EdgeLayer = 9;
constexpr int Border = 10;
constexpr int Hair = 11;
constexpr float Step = 0.02f;

// Writes "<object> enter <other object>" for every trigger notification it hears.
class Recorder : public Component {
public:
    static void Declare(ComponentDeclaration<Recorder>&) {}
    std::function<void(Recorder&, Collider2D&)> onEnter;
    bool noteFixedUpdate = false;

protected:
    void Note(const std::string& line) {
        if (CurrentJournal != nullptr) {
            CurrentJournal->push_back(line);
        }
    }
    void FixedUpdate() override {
        if (noteFixedUpdate) {
            Note(GetGameObject().Name() + " fixed");
        }
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        Note(GetGameObject().Name() + " enter " + other.GetGameObject().Name());
        if (onEnter) {
            onEnter(*this, other);
        }
    }
    void OnTriggerExit2D(Collider2D& other) override {
        Note(GetGameObject().Name() + " exit " + other.GetGameObject().Name());
    }
};

const char* const ProjectJson = R"({
  "fixedTimestep": 0.02,
  "layers": { "Default": 0, "Cutter": 8, "Edge": 9, "Border": 10, "Hair": 11 },
  "ignoreCollisions": [["Hair", "Hair"], ["Edge", "Hair"]],
  "scenes": ["scenes/Physics.json", "scenes/BadBody.json"]
})";

const char* const PhysicsScene = R"({
  "objects": [
    { "name": "Hair", "layer": "Hair", "position": [1, 2], "scale": [2, 2],
      "components": [
        { "type": "Rigidbody2D", "_bodyType": "Kinematic", "_gravityScale": 0.25, "_mass": 3, "_linearDrag": 0.5,
          "_angularDrag": 0.75, "_sleepMode": "NeverSleep", "_freezeRotation": true },
        { "type": "BoxCollider2D", "_isTrigger": true, "_offset": [0.5, 0], "_size": [0.2, 0.6] },
        { "type": "Recorder" }
      ] },
    { "name": "Defaults", "position": [-10, 0], "components": [{ "type": "Rigidbody2D" }, { "type": "CircleCollider2D" }] },
    { "name": "Ring", "position": [-3, 0], "components": [{ "type": "CircleCollider2D", "_radius": 0.25 }] },
    { "name": "Wedge", "components": [{ "type": "PolygonCollider2D", "_points": [[0, 0], [2, 0], [0, 1]] }] },
    { "name": "Rim", "components": [{ "type": "EdgeCollider2D", "_points": [[0, 0], [1, 1], [3, 1]] }] }
  ]
})";

const char* const BadBodyScene = R"({
  "objects": [{ "name": "Bad", "components": [{ "type": "Rigidbody2D", "_bodyType": "Floating" }] }]
})";

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        _assets.Write("project.json", ProjectJson);
        _assets.Write("scenes/Physics.json", PhysicsScene);
        _assets.Write("scenes/BadBody.json", BadBodyScene);
        _world = MakeWorld();
        CurrentJournal = &_journal;
    }
    ~PhysicsTest() override {
        CurrentJournal = nullptr;
        _world.reset();
    }

    std::unique_ptr<Testing::TestWorld> MakeWorld() const {
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        options.registerMore = [](ComponentRegistry& r) { r.Register<Recorder>("Recorder"); };
        return std::make_unique<Testing::TestWorld>(options);
    }

    Testing::TestWorld& World() { return *_world; }
    Scene& TheScene() { return _world->Scene(); }
    PhysicsWorld2D& Physics() { return TheScene().Extension<PhysicsWorld2D>(); }
    void Frames(int n = 1) { _world->Step(n, Step); }

    GameObject& Make(const std::string& name, Vector2 at, int layer = Default, Transform* parent = nullptr) {
        GameObject& o = TheScene().CreateObject(name, parent);
        o.GetTransform().SetPosition(at);
        o.SetLayer(layer);
        o.AddComponent<Recorder>();
        return o;
    }
    static Rigidbody2D& Body(GameObject& o, BodyType type, SleepMode sleep = SleepMode::StartAwake) {
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetBodyType(type);
        rb.SetGravityScale(0);
        rb.SetSleepMode(sleep);
        return rb;
    }
    template <class C>
    static C& Trigger(GameObject& o) {
        auto& c = o.AddComponent<C>();
        c.SetIsTrigger(true);
        return c;
    }
    // A dynamic hair without gravity: a thin trigger box.
    GameObject& MakeHair(const std::string& name, Vector2 at, Vector2 size = {0.2f, 0.6f}) {
        GameObject& o = Make(name, at, Hair);
        Body(o, BodyType::Dynamic);
        Trigger<BoxCollider2D>(o).SetSize(size);
        return o;
    }
    // A kinematic cutter that never sleeps: a trigger circle.
    GameObject& MakeCutter(const std::string& name, Vector2 at, float radius = 0.3f, int layer = Cutter) {
        GameObject& o = Make(name, at, layer);
        Body(o, BodyType::Kinematic, SleepMode::NeverSleep);
        Trigger<CircleCollider2D>(o).SetRadius(radius);
        return o;
    }
    // A small dynamic trigger circle to feel a shape with.
    GameObject& MakeProbe(Vector2 at) {
        GameObject& o = Make("Probe", at);
        Body(o, BodyType::Dynamic, SleepMode::NeverSleep);
        Trigger<CircleCollider2D>(o).SetRadius(0.1f);
        return o;
    }

    Journal TakeJournal() {
        Journal j = _journal;
        _journal.clear();
        return j;
    }
    static Journal Sorted(Journal j) {
        std::sort(j.begin(), j.end());
        return j;
    }

    Testing::TempDir _assets{"quillmere-physics"};
    std::unique_ptr<Testing::TestWorld> _world;
    Journal _journal;
};

// --- Bodies -----------------------------------------------------------------------------------------

TEST_F(PhysicsTest, DynamicBodiesFallByTheirGravityScale) {
    struct Row {
        float gravityScale;
    };
    for (const Row row : {Row{1}, Row{0.5f}, Row{0}}) {
        SCOPED_TRACE(row.gravityScale);
        GameObject& o = Make("Faller", {0, 10});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetGravityScale(row.gravityScale);
        o.AddComponent<BoxCollider2D>();
        const int steps = 25;
        Frames(steps);
        // Box2D integrates velocity first, then position, once per step.
        const float g = -9.81f * row.gravityScale;
        const float expectedVelocity = g * Step * steps;
        const float expectedY = 10 + g * Step * Step * steps * (steps + 1) / 2.0f;
        EXPECT_NEAR(rb.Velocity().y, expectedVelocity, 1e-4f);
        EXPECT_NEAR(o.GetTransform().Position().y, expectedY, 1e-4f);
        if (row.gravityScale == 0) {
            EXPECT_EQ(o.GetTransform().Position().y, 10.0f);
        }
        TheScene().DestroyImmediate(o);
    }
}

TEST_F(PhysicsTest, KinematicBodyMovedByItsTransformCarriesItsChildColliders) {
    GameObject& carrier = Make("Carrier", {-5, 0});
    auto& rb = Body(carrier, BodyType::Kinematic, SleepMode::NeverSleep);
    GameObject& blade = Make("Blade", {-4, 0}, Cutter, &carrier.GetTransform());
    auto& bladeCollider = Trigger<BoxCollider2D>(blade);
    bladeCollider.SetSize({0.4f, 0.4f});
    MakeHair("Hair", {1, 0});
    Frames(2);
    EXPECT_EQ(bladeCollider.AttachedRigidbody(), &rb);
    EXPECT_EQ(Physics().BodyCount(), 2) << "the child collider must not get a body of its own";
    EXPECT_TRUE(TakeJournal().empty());

    carrier.GetTransform().SetPosition({0, 0});
    Frames(1);
    EXPECT_NEAR(bladeCollider.WorldBounds().Center().x, 1.0f, 1e-5f);
    // The blade's side reaches its own object and then its body's object.
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Hair enter Blade", "Blade enter Hair", "Carrier enter Hair"}));
}

TEST_F(PhysicsTest, ColliderBelongsToTheNearestBodyUpItsHierarchy) {
    GameObject& root = Make("Root", {0, 0});
    GameObject& middle = Make("Middle", {0, 0}, Default, &root.GetTransform());
    GameObject& leaf = Make("Leaf", {0, 0}, Default, &middle.GetTransform());
    auto& collider = leaf.AddComponent<CircleCollider2D>();
    Frames(1);
    EXPECT_EQ(collider.AttachedRigidbody(), nullptr);
    EXPECT_EQ(Physics().BodyCount(), 1) << "a static body of its own";

    auto& rootBody = Body(root, BodyType::Kinematic);
    Frames(1);
    EXPECT_EQ(collider.AttachedRigidbody(), &rootBody);
    EXPECT_EQ(Physics().BodyCount(), 1) << "the static body went when the root's body took the collider";

    auto& middleBody = Body(middle, BodyType::Dynamic);
    Frames(1);
    EXPECT_EQ(collider.AttachedRigidbody(), &middleBody);
    EXPECT_EQ(Physics().BodyCount(), 2);

    TheScene().Destroy(middle);
    Frames(2);
    EXPECT_EQ(Physics().BodyCount(), 1);
}

// --- Triggers ---------------------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerEnterAndExitReachBothSidesOnceAfterTheStep) {
    GameObject& hair = MakeHair("Hair", {0, 0});
    hair.GetComponent<Recorder>()->noteFixedUpdate = true;
    GameObject& cutter = MakeCutter("Cutter", {3, 0});
    Frames(2);
    EXPECT_EQ(TakeJournal(), (Journal{"Hair fixed", "Hair fixed"}));

    cutter.GetTransform().SetPosition({0.3f, 0});
    EXPECT_TRUE(TakeJournal().empty()) << "nothing before the step";
    Frames(1);
    const Journal entered = TakeJournal();
    ASSERT_EQ(entered.size(), 3u);
    EXPECT_EQ(entered[0], "Hair fixed") << "delivered after the components' fixed step";
    EXPECT_EQ(Sorted({entered[1], entered[2]}), Sorted({"Hair enter Cutter", "Cutter enter Hair"}));

    Frames(3);
    EXPECT_EQ(TakeJournal(), (Journal{"Hair fixed", "Hair fixed", "Hair fixed"})) << "once each";

    cutter.GetTransform().SetPosition({3, 0});
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Hair fixed", "Hair exit Cutter", "Cutter exit Hair"}));
}

TEST_F(PhysicsTest, TwoEntersInOneStepComeInTheSameOrderEveryRun) {
    auto run = [this](int junk) {
        auto world = MakeWorld();
        Journal journal;
        CurrentJournal = &journal;
        // Different heap layouts must not change the order.
        std::vector<std::unique_ptr<int[]>> padding;
        for (int i = 0; i < junk; ++i) {
            padding.push_back(std::make_unique<int[]>(static_cast<size_t>(17 * i + 1)));
        }
        Scene& scene = world->Scene();
        auto make = [&scene](const std::string& name, Vector2 at, int layer) -> GameObject& {
            GameObject& o = scene.CreateObject(name);
            o.GetTransform().SetPosition(at);
            o.SetLayer(layer);
            o.AddComponent<Recorder>();
            auto& rb = o.AddComponent<Rigidbody2D>();
            rb.SetGravityScale(0);
            return o;
        };
        for (const char* name : {"Upper", "Lower"}) {
            GameObject& h = make(name, {0, name[0] == 'U' ? 0.5f : -0.5f}, Hair);
            h.AddComponent<BoxCollider2D>().SetIsTrigger(true);
        }
        GameObject& cutter = make("Cutter", {5, 0}, Cutter);
        cutter.GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
        cutter.AddComponent<CircleCollider2D>().SetRadius(0.8f);
        world->Step(2, Step);
        cutter.GetTransform().SetPosition({0, 0});
        world->Step(1, Step);
        CurrentJournal = &_journal;
        return journal;
    };
    const Journal first = run(0);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(Sorted(first), Sorted({"Upper enter Cutter", "Cutter enter Upper", "Lower enter Cutter", "Cutter enter Lower"}));
    // Both sides of one enter come before the next enter.
    auto hairOf = [](const std::string& line) { return line.find("Upper") != std::string::npos ? "Upper" : "Lower"; };
    EXPECT_STREQ(hairOf(first[0]), hairOf(first[1]));
    EXPECT_STREQ(hairOf(first[2]), hairOf(first[3]));
    EXPECT_STRNE(hairOf(first[0]), hairOf(first[2]));
    for (int junk : {1, 50, 300}) {
        EXPECT_EQ(run(junk), first) << junk;
    }
}

TEST_F(PhysicsTest, IgnoredLayerPairsNeverReport) {
    struct Row {
        int cutterLayer;
        int hairLayer;
        bool reports;
    };
    const Row rows[] = {
        {Cutter, Hair, true}, {Hair, Hair, false}, {EdgeLayer, Hair, false}, {Default, Hair, true}, {EdgeLayer, Border, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.cutterLayer) + " with " + std::to_string(row.hairLayer));
        GameObject& hair = MakeHair("Hair", {0, 0});
        hair.SetLayer(row.hairLayer);
        GameObject& cutter = MakeCutter("Cutter", {0.2f, 0}, 0.3f, row.cutterLayer);
        Frames(3);
        cutter.GetTransform().SetPosition({5, 0});
        Frames(1);
        const Journal j = TakeJournal();
        if (row.reports) {
            EXPECT_EQ(Sorted(j), Sorted({"Hair enter Cutter", "Cutter enter Hair", "Hair exit Cutter", "Cutter exit Hair"}));
        } else {
            EXPECT_TRUE(j.empty());
        }
        TheScene().DestroyImmediate(hair);
        TheScene().DestroyImmediate(cutter);
        Frames(1);
        _journal.clear();
    }
}

TEST_F(PhysicsTest, ChangingALayerRefiltersBeforeTheNextStep) {
    MakeHair("Hair", {0, 0});
    GameObject& cutter = MakeCutter("Cutter", {0.2f, 0});
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Hair enter Cutter", "Cutter enter Hair"}));

    cutter.SetLayer(Hair); // Hair with Hair is ignored: the pair ends
    EXPECT_TRUE(TakeJournal().empty());
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Hair exit Cutter", "Cutter exit Hair"}));
    Frames(3);
    EXPECT_TRUE(TakeJournal().empty());

    cutter.SetLayer(Cutter); // allowed again: the pair begins at the very next step
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Hair enter Cutter", "Cutter enter Hair"}));

    cutter.SetLayer(Default); // still allowed: the contact stays and nothing is reported
    Frames(2);
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(PhysicsTest, IsTouchingLayersReadsTouchingContactsAndTheCurrentLayer) {
    GameObject& hair = MakeHair("Hair", {0, 0}, {1, 1});
    GameObject& cutter = MakeCutter("Cutter", {0.9f, 0.9f}, 0.5f);
    auto& cut = *cutter.GetComponent<CircleCollider2D>();
    auto& hairCollider = *hair.GetComponent<BoxCollider2D>();
    Frames(1);
    // The boxes around the shapes overlap, the shapes do not: a contact that is not touching.
    EXPECT_EQ(Physics().ContactCount(), 1);
    EXPECT_FALSE(cut.IsTouchingLayers(LayerMask::Of(Hair)));
    EXPECT_TRUE(TakeJournal().empty());

    cutter.GetTransform().SetPosition({0.9f, 0});
    Frames(1);
    EXPECT_TRUE(cut.IsTouchingLayers(LayerMask::Of(Hair)));
    EXPECT_TRUE(cut.IsTouchingLayers(LayerMask{LayerMask::Of(EdgeLayer).value | LayerMask::Of(Hair).value}));
    EXPECT_FALSE(cut.IsTouchingLayers(LayerMask::Of(EdgeLayer)));
    EXPECT_TRUE(hairCollider.IsTouchingLayers(LayerMask::Of(Cutter)));

    hair.SetLayer(Default); // Default with Cutter still collides; no step needed to see the new layer
    EXPECT_FALSE(cut.IsTouchingLayers(LayerMask::Of(Hair)));
    EXPECT_TRUE(cut.IsTouchingLayers(LayerMask::Of(Default)));

    hairCollider.SetEnabled(false);
    EXPECT_FALSE(cut.IsTouchingLayers(LayerMask::Of(Default)));
    EXPECT_FALSE(hairCollider.IsTouchingLayers(LayerMask::Of(Cutter)));
}

TEST_F(PhysicsTest, HandlersMayChangeTheWorldAndExitsFollowAfterTheNextStep) {
    struct Row {
        const char* name;
        std::function<void(Recorder& self)> action;
        Journal exits; // after the step that follows the enter
    };
    const Row rows[] = {
        {"disable own collider",
         [](Recorder& self) { self.GetGameObject().GetComponent<BoxCollider2D>()->SetEnabled(false); },
         {"Hair exit Cutter", "Cutter exit Hair"}},
        {"deactivate own object", [](Recorder& self) { self.GetGameObject().SetActive(false); }, {"Cutter exit Hair"}},
        {"take own body out", [](Recorder& self) { self.GetGameObject().GetComponent<Rigidbody2D>()->SetSimulated(false); },
         {"Hair exit Cutter", "Cutter exit Hair"}},
        {"make a body and a collider",
         [](Recorder& self) {
             GameObject& o = self.GetScene().CreateObject("Spawned");
             o.GetTransform().SetPosition({50, 50});
             o.AddComponent<Rigidbody2D>();
             o.AddComponent<CircleCollider2D>();
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World().NewScene();
        GameObject& hair = MakeHair("Hair", {0, 0});
        hair.GetComponent<Recorder>()->onEnter = [&row](Recorder& self, Collider2D&) { row.action(self); };
        GameObject& cutter = MakeCutter("Cutter", {3, 0});
        Frames(1);
        cutter.GetTransform().SetPosition({0.2f, 0});
        Frames(1);
        EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Hair enter Cutter", "Cutter enter Hair"}));
        EXPECT_EQ(Physics().QueuedNotifications(), row.exits.empty() ? 0u : 1u) << "waiting for the next step";
        Frames(1);
        EXPECT_EQ(Sorted(TakeJournal()), Sorted(row.exits));
        Frames(3);
        EXPECT_TRUE(TakeJournal().empty());
    }
}

TEST_F(PhysicsTest, DestroyingAnObjectWithABodyInsideAHandlerIsSafe) {
    struct Row {
        const char* name;
        bool cutterDestroysHair; // otherwise the hair destroys itself
    };
    for (const Row row : {Row{"by the other side", true}, Row{"by itself", false}}) {
        SCOPED_TRACE(row.name);
        World().NewScene();
        GameObject& hair = MakeHair("Hair", {0, 0});
        GameObject& neighbour = MakeHair("Neighbour", {0.15f, 0});
        GameObject& cutter = MakeCutter("Cutter", {3, 0});
        Recorder& killer = *(row.cutterDestroysHair ? cutter : hair).GetComponent<Recorder>();
        killer.onEnter = [&hair](Recorder& self, Collider2D& other) {
            if (&other.GetGameObject() == &hair || &self.GetGameObject() == &hair) {
                self.GetScene().Destroy(hair);
            }
        };
        Frames(1);
        const int bodies = Physics().BodyCount();
        cutter.GetTransform().SetPosition({0.1f, 0});
        Frames(1);
        EXPECT_EQ(TakeJournal().size(), 4u) << "both hairs entered";
        EXPECT_EQ(TheScene().Find("Hair"), nullptr);
        EXPECT_EQ(Physics().BodyCount(), bodies - 1);
        // The destroyed hair's exit has no collider left to name: it is dropped.
        Frames(2);
        EXPECT_TRUE(TakeJournal().empty());
        cutter.GetTransform().SetPosition({3, 0});
        Frames(1);
        EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Neighbour exit Cutter", "Cutter exit Neighbour"}));
        EXPECT_NE(TheScene().Find("Neighbour"), nullptr);
        (void)neighbour;
    }
}

// --- Forces and sleep -------------------------------------------------------------------------------

TEST_F(PhysicsTest, AddForceChangesVelocityByForceOverMassTimesTheStep) {
    struct Row {
        float mass;
        Vector2 size; // the area must not matter
        Vector2 force;
    };
    const Row rows[] = {{1, {1, 1}, {10, 0}}, {2, {1, 1}, {10, -4}}, {4, {3, 0.5f}, {-2, 6}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mass);
        GameObject& o = Make("Pushed", {0, 0});
        auto& rb = Body(o, BodyType::Dynamic, SleepMode::NeverSleep);
        rb.SetMass(row.mass);
        o.AddComponent<BoxCollider2D>().SetSize(row.size);
        Frames(1);
        rb.AddForce(row.force);
        EXPECT_EQ(rb.Velocity().x, 0.0f) << "a force acts over the step, not at once";
        Frames(1);
        EXPECT_NEAR(rb.Velocity().x, row.force.x / row.mass * Step, 1e-5f);
        EXPECT_NEAR(rb.Velocity().y, row.force.y / row.mass * Step, 1e-5f);
        Frames(1);
        EXPECT_NEAR(rb.Velocity().x, row.force.x / row.mass * Step, 1e-5f) << "for one step only";

        rb.SetVelocity({0, 0});
        rb.AddForce(row.force, ForceMode2D::Impulse);
        EXPECT_NEAR(rb.Velocity().x, row.force.x / row.mass, 1e-5f) << "an impulse acts at once";
        EXPECT_NEAR(rb.Velocity().y, row.force.y / row.mass, 1e-5f);
        TheScene().DestroyImmediate(o);
    }
}

TEST_F(PhysicsTest, AddTorqueTurnsByItsSign) {
    struct Row {
        float torque;
        bool freeze;
        int sign; // of the angular velocity after one step
    };
    for (const Row row : {Row{-5, false, -1}, Row{5, false, 1}, Row{-5, true, 0}}) {
        SCOPED_TRACE(std::to_string(row.torque) + (row.freeze ? " frozen" : ""));
        GameObject& o = Make("Spun", {0, 0});
        auto& rb = Body(o, BodyType::Dynamic, SleepMode::NeverSleep);
        rb.SetFreezeRotation(row.freeze);
        o.AddComponent<BoxCollider2D>();
        rb.AddTorque(row.torque);
        Frames(2);
        const float w = rb.AngularVelocity();
        EXPECT_EQ((w > 0) - (w < 0), row.sign) << w;
        // A point on the body's right moves down when it turns clockwise.
        const float y = o.GetTransform().TransformPoint({1, 0}).y;
        EXPECT_EQ((y > 1e-6f) - (y < -1e-6f), row.sign) << y;
        TheScene().DestroyImmediate(o);
    }
}

TEST_F(PhysicsTest, OnlyBodiesAllowedToSleepFallAsleep) {
    struct Row {
        SleepMode mode;
        bool asleepAtStart;
        bool asleepAfterRest;
    };
    const Row rows[] = {
        {SleepMode::NeverSleep, false, false}, {SleepMode::StartAwake, false, true}, {SleepMode::StartAsleep, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        GameObject& o = Make("Resting", {0, 0});
        auto& rb = Body(o, BodyType::Dynamic, row.mode);
        o.AddComponent<BoxCollider2D>();
        EXPECT_EQ(rb.IsSleeping(), row.asleepAtStart);
        Frames(100); // two seconds of rest
        EXPECT_EQ(rb.IsSleeping(), row.asleepAfterRest);
        TheScene().DestroyImmediate(o);
    }
}

TEST_F(PhysicsTest, BodiesMovedByTheirTransformWakeAndReport) {
    GameObject& hair = MakeHair("Hair", {0, 0});
    GameObject& cutter = Make("Cutter", {3, 0}, Cutter);
    auto& rb = Body(cutter, BodyType::Kinematic, SleepMode::StartAwake);
    Trigger<CircleCollider2D>(cutter);
    Frames(60);
    ASSERT_TRUE(rb.IsSleeping());
    ASSERT_TRUE(hair.GetComponent<Rigidbody2D>()->IsSleeping());

    cutter.GetTransform().SetPosition({0.2f, 0});
    Frames(1);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Hair enter Cutter", "Cutter enter Hair"}));
}

// Only what lies below a moved transform is looked at: a body and a static collider deep under a
// moved ancestor follow it, a body moved while its branch is hidden is where its transform is when
// shown again, and one that stands still is left alone.
TEST_F(PhysicsTest, BodiesAndCollidersFollowEveryMoveAboveThemHoweverDeep) {
    GameObject& root = Make("Root", {0, 0});
    GameObject& middle = Make("Middle", {0, 0}, Default, &root.GetTransform());
    GameObject& body = Make("Body", {1, 0}, Default, &middle.GetTransform());
    Body(body, BodyType::Dynamic);
    body.AddComponent<BoxCollider2D>();
    GameObject& wall = Make("Wall", {0, 2}, Default, &middle.GetTransform());
    wall.AddComponent<BoxCollider2D>();
    GameObject& still = Make("Still", {-5, -5});
    Body(still, BodyType::Dynamic);
    still.AddComponent<BoxCollider2D>();
    Frames(1);
    const auto at = [this](Vector2 p, const GameObject& o) {
        for (Collider2D* c : Physics().OverlapPoint(p)) {
            if (&c->GetGameObject() == &o) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(at({1, 0}, body));
    ASSERT_TRUE(at({0, 2}, wall));

    root.GetTransform().SetPosition({10, 0});
    Frames(1);
    EXPECT_TRUE(at({11, 0}, body));
    EXPECT_TRUE(at({10, 2}, wall));
    EXPECT_FALSE(at({1, 0}, body));
    EXPECT_TRUE(at({-5, -5}, still));

    middle.SetActive(false);
    middle.GetTransform().SetLocalPosition({0, 20});
    Frames(1);
    middle.SetActive(true);
    Frames(1);
    EXPECT_TRUE(at({11, 20}, body));
    EXPECT_TRUE(at({10, 22}, wall));
}

// A falling body that comes to rest writes its last pose back, the one of the step it fell asleep
// in included, and then costs no pull while it sleeps.
TEST_F(PhysicsTest, ABodyThatFallsAsleepLeavesItsTransformWhereItCameToRest) {
    GameObject& floor = Make("Floor", {0, -1});
    floor.AddComponent<BoxCollider2D>().SetSize({20, 1});
    GameObject& box = Make("Box", {0, 1});
    auto& rb = Body(box, BodyType::Dynamic);
    rb.SetGravityScale(1);
    box.AddComponent<BoxCollider2D>();
    int frames = 0;
    while (!rb.IsSleeping() && frames < 1000) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(rb.IsSleeping());
    const Vector3 rested = box.GetTransform().Position();
    EXPECT_NEAR(rested.y, 0.0f, 0.02f) << "on the floor, whose top is at -0.5";
    // Where the world has it: a point just inside its bottom edge is in it, one below is not.
    bool inside = false;
    for (Collider2D* c : Physics().OverlapPoint({rested.x, rested.y - 0.49f})) {
        inside = inside || &c->GetGameObject() == &box;
    }
    EXPECT_TRUE(inside);
    Frames(30);
    EXPECT_EQ(box.GetTransform().Position(), rested);
}

// A sleeping body with only triggers on it is passed over by the pull (nothing in the world can wake
// it); each of our calls that can set it going makes it pulled again, so its transform follows.
TEST_F(PhysicsTest, ASleepingTriggerBodyFollowsAgainWhenAnyOfOurCallsSetsItGoing) {
    struct Row {
        const char* what;
        std::function<void(Rigidbody2D&)> stir;
    };
    const Row rows[] = {
        {"force", [](Rigidbody2D& rb) { rb.AddForce({50, 0}, ForceMode2D::Force); }},
        {"impulse", [](Rigidbody2D& rb) { rb.AddForce({1, 0}, ForceMode2D::Impulse); }},
        {"velocity", [](Rigidbody2D& rb) { rb.SetVelocity({2, 0}); }},
        {"turn", [](Rigidbody2D& rb) { rb.SetAngularVelocity(90); }},
        {"gravity, then woken", [](Rigidbody2D& rb) {
             rb.SetGravityScale(1);
             rb.WakeUp();
         }},
        {"made solid and woken", [](Rigidbody2D& rb) {
             rb.GetGameObject().GetComponent<BoxCollider2D>()->SetIsTrigger(false);
             rb.SetGravityScale(1);
             rb.WakeUp();
         }},
        {"switched off and on", [](Rigidbody2D& rb) {
             rb.SetSimulated(false);
             rb.SetSimulated(true);
             rb.SetVelocity({2, 0});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameObject& hair = MakeHair("Hair", {0, 0});
        auto& rb = *hair.GetComponent<Rigidbody2D>();
        Frames(60);
        ASSERT_TRUE(rb.IsSleeping());
        Frames(2);
        const Transform& t = hair.GetTransform();
        const Vector3 rested = t.Position();
        const float restedTurn = t.Rotation();
        row.stir(rb);
        Frames(10);
        EXPECT_TRUE(t.Position() != rested || t.Rotation() != restedTurn);
        // The transform is where the world has the body.
        bool inside = false;
        for (Collider2D* c : Physics().OverlapPoint(t.Position().XY())) {
            inside = inside || &c->GetGameObject() == &hair;
        }
        EXPECT_TRUE(inside);
        TheScene().DestroyImmediate(hair);
    }
    // Gravity alone leaves a sleeping body asleep, where it was, as the world has it.
    GameObject& hair = MakeHair("Hair", {0, 0});
    auto& rb = *hair.GetComponent<Rigidbody2D>();
    Frames(62);
    rb.SetGravityScale(1);
    Frames(10);
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_EQ(hair.GetTransform().Position(), (Vector3{0, 0, 0}));
    // Moved by its transform it wakes; let go, it falls.
    hair.GetTransform().SetPosition({1, 0});
    Frames(10);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_LT(hair.GetTransform().Position().y, -0.1f);
}

// --- Shapes -----------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ShapesFollowTheObjectsScaleAndRotation) {
    GameObject& slab = Make("Slab", {0, 0});
    auto& box = slab.AddComponent<BoxCollider2D>();
    slab.GetTransform().SetLocalScale({3, 1, 1});
    MakeProbe({1.3f, 0});
    EXPECT_NEAR(box.WorldBounds().Size().x, 3.0f, 1e-5f);
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Probe enter Slab", "Slab enter Probe"}));

    slab.GetTransform().SetLocalRotation(90);
    EXPECT_NEAR(box.WorldBounds().Size().x, 1.0f, 1e-5f);
    EXPECT_NEAR(box.WorldBounds().Size().y, 3.0f, 1e-5f);
    // The outline itself turns and stretches: every corner stands at (+-0.5, +-1.5).
    const auto shapes = box.WorldShapes();
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_EQ(shapes[0].points.size(), 4u);
    for (const Vector2 corner : shapes[0].points) {
        EXPECT_NEAR(std::abs(corner.x), 0.5f, 1e-5f);
        EXPECT_NEAR(std::abs(corner.y), 1.5f, 1e-5f);
    }
    GameObject& disc = Make("Disc", {4, 0});
    disc.GetTransform().SetLocalScale({1, -3, 1});
    const auto round = disc.AddComponent<CircleCollider2D>().WorldShapes();
    ASSERT_EQ(round.size(), 1u);
    EXPECT_NEAR(round[0].radius, 1.5f, 1e-5f);
    EXPECT_NEAR(round[0].points[0].x, 4.0f, 1e-5f);
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Probe exit Slab", "Slab exit Probe"}));

    slab.GetTransform().SetLocalRotation(0);
    Frames(1);
    EXPECT_EQ(TakeJournal().size(), 2u);
    slab.GetTransform().SetLocalScale({1, 1, 1});
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Probe exit Slab", "Slab exit Probe"}));
}

TEST_F(PhysicsTest, ConcavePolygonsKeepTheirNotch) {
    struct Row {
        Vector2 probe;
        bool touches;
    };
    const Row rows[] = {{{1.5f, 1.5f}, false}, {{0.5f, 1.5f}, true}, {{1.5f, 0.5f}, true}, {{2.5f, 0.5f}, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.probe.x) + "," + std::to_string(row.probe.y));
        World().NewScene();
        GameObject& ell = Make("Ell", {0, 0});
        ell.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
        MakeProbe(row.probe);
        Frames(1);
        EXPECT_EQ(TakeJournal().size(), row.touches ? 2u : 0u);
    }
}

TEST_F(PhysicsTest, DegenerateShapesAreLeftOutWithAWarning) {
    GameObject& flat = Make("Flat", {0, 0});
    flat.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {1, 0}, {2, 0}});
    GameObject& thin = Make("Thin", {0, 0});
    thin.AddComponent<BoxCollider2D>().SetSize({0, 1});
    MakeProbe({1, 0});
    Frames(2);
    EXPECT_TRUE(TakeJournal().empty());
    const auto warnings = World().Log().Warnings();
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("degenerate") != std::string::npos; }),
              2);
    EXPECT_THROW(flat.GetComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}}), InvalidOperationError);
}

TEST_F(PhysicsTest, EdgePointsRebuildTheEdge) {
    GameObject& rim = Make("Rim", {0, 0}, Border);
    auto& edge = rim.AddComponent<EdgeCollider2D>();
    edge.SetPoints({{-1, 0}, {1, 0}});
    MakeProbe({2, 1});
    Frames(2);
    EXPECT_TRUE(TakeJournal().empty());

    edge.SetPoints({{-1, 0}, {1, 0}, {2, 1}, {3, 1}});
    EXPECT_EQ(edge.Points().size(), 4u);
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Probe enter Rim", "Rim enter Probe"}));
    EXPECT_NEAR(edge.WorldBounds().max.x, 3.0f, 1e-6f);

    EXPECT_THROW(edge.SetPoints({{0, 0}}), InvalidOperationError);
    edge.SetPoints({{-1, 0}, {1, 0}});
    Frames(1);
    EXPECT_EQ(Sorted(TakeJournal()), Sorted({"Probe exit Rim", "Rim exit Probe"}));
}

// --- Scene files ------------------------------------------------------------------------------------

TEST_F(PhysicsTest, SettingsLoadFromASceneFile) {
    World().LoadScene(0);
    GameObject* hair = TheScene().Find("Hair");
    ASSERT_NE(hair, nullptr);
    const auto& rb = *hair->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb.GetBodyType(), BodyType::Kinematic);
    EXPECT_FLOAT_EQ(rb.GravityScale(), 0.25f);
    EXPECT_FLOAT_EQ(rb.Mass(), 3.0f);
    EXPECT_EQ(rb.GetSleepMode(), SleepMode::NeverSleep);
    EXPECT_TRUE(rb.FreezeRotation());
    const auto& box = *hair->GetComponent<BoxCollider2D>();
    EXPECT_TRUE(box.IsTrigger());
    EXPECT_EQ(box.Offset(), (Vector2{0.5f, 0}));
    EXPECT_EQ(box.Size(), (Vector2{0.2f, 0.6f}));
    // Scale 2 about (1, 2): the offset and the size both double.
    const Bounds2D b = box.WorldBounds();
    EXPECT_NEAR(b.min.x, 1.8f, 1e-5f);
    EXPECT_NEAR(b.max.x, 2.2f, 1e-5f);
    EXPECT_NEAR(b.min.y, 1.4f, 1e-5f);
    EXPECT_NEAR(b.max.y, 2.6f, 1e-5f);

    const auto& defaults = *TheScene().Find("Defaults")->GetComponent<Rigidbody2D>();
    EXPECT_EQ(defaults.GetBodyType(), BodyType::Dynamic);
    EXPECT_FLOAT_EQ(defaults.GravityScale(), 1.0f);
    EXPECT_FLOAT_EQ(defaults.Mass(), 1.0f);
    EXPECT_EQ(defaults.GetSleepMode(), SleepMode::StartAwake);
    EXPECT_FALSE(defaults.FreezeRotation());
    EXPECT_FLOAT_EQ(TheScene().Find("Defaults")->GetComponent<CircleCollider2D>()->Radius(), 0.5f);
    EXPECT_FALSE(TheScene().Find("Defaults")->GetComponent<CircleCollider2D>()->IsTrigger());

    EXPECT_FLOAT_EQ(TheScene().Find("Ring")->GetComponent<CircleCollider2D>()->Radius(), 0.25f);
    EXPECT_EQ(TheScene().Find("Wedge")->GetComponent<PolygonCollider2D>()->Points().size(), 3u);
    EXPECT_EQ(TheScene().Find("Rim")->GetComponent<EdgeCollider2D>()->Points().size(), 3u);
    EXPECT_EQ(hair->Layer(), Hair);

    // The loaded bodies simulate: the default body falls, the kinematic one stays.
    Frames(10);
    EXPECT_LT(TheScene().Find("Defaults")->GetTransform().Position().y, -0.1f);
    EXPECT_EQ(hair->GetTransform().Position().y, 2.0f);
    EXPECT_EQ(Physics().BodyCount(), 5);
}

TEST_F(PhysicsTest, AnUnknownBodyTypeRejectsTheFile) {
    try {
        World().LoadScene(1);
        FAIL() << "loaded";
    } catch (const SceneLoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("_bodyType"), std::string::npos) << what;
        EXPECT_NE(what.find("Floating"), std::string::npos) << what;
    }
}

} // namespace
