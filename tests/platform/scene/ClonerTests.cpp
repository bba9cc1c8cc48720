/*
 * Tests how Scene::Instantiate copies object trees, both ones built in a scene and prefab
 * templates held by the asset database. The fixture writes a small project to a temporary folder
 * and starts a TestWorld on it. The tests then copy objects and compare the copy with its
 * original, setting by setting. Part carries the settings and also counts its Awake, Start and
 * Update calls, so one component shows what was copied and when the copy came alive. Frames
 * advance only through World().Step(), so checks placed before a Step see a copy that is awake but
 * not yet started.
 */
#include "platform/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include "support/Expect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Platform;

// An abstract base that settings ask for; Plug stands in for it.
class Socket : public Component {
public:
    virtual int32_t Size() const = 0;
};

class Plug final : public Socket {
public:
    int32_t _size = 1;
    int32_t Size() const override { return _size; }
    static void Declare(ComponentDeclaration<Plug>& d) { d.Field("_size", &Plug::_size); }
};

// Holds plain values, single references and lists of references, so one copy exercises each of
// these. Members named in Declare are settings that a copy receives; the others are records that
// each instance keeps for itself.
class Part : public Component {
public:
    int32_t _hp = 1;
    float _weight = 0;
    std::string _label;
    Color _tint{};
    Platform::Ref<GameObject> _self;
    Platform::Ref<GameObject> _outside;
    Platform::Ref<Transform> _anchor;
    Platform::Ref<Part> _partner;
    Platform::Ref<Socket> _socket;
    // The two lists mix targets inside and outside the copied tree. Every element has to be judged
    // separately, and a null element must keep its place.
    std::vector<Platform::Ref<GameObject>> _group;
    std::vector<Platform::Ref<Part>> _parts;

    int scratch = 0; // not a setting: a copy starts without it
    // The counters are not declared either, so a copy counts its own callbacks from zero. An
    // original with awakes at 1 yields a copy that also reads 1 after its own Awake, not 2.
    int awakes = 0;
    int starts = 0;
    int updates = 0;
    bool updatedBeforeStart = false;
    int hpAtAwake = 0;
    Part* partnerAtAwake = nullptr;

    static void Declare(ComponentDeclaration<Part>& d) {
        d.Field("_hp", &Part::_hp);
        d.Field("_weight", &Part::_weight);
        d.Field("_label", &Part::_label);
        d.Field("_tint", &Part::_tint);
        // Optional lets a file leave the reference out. The prefabs rely on this: Face's Part
        // gives only _partner, and the Part in Other.json gives no settings at all.
        d.Field("_self", &Part::_self).Optional();
        d.Field("_outside", &Part::_outside).Optional();
        d.Field("_anchor", &Part::_anchor).Optional();
        d.Field("_partner", &Part::_partner).Optional();
        d.Field("_socket", &Part::_socket).Optional();
        d.Field("_group", &Part::_group);
        d.Field("_parts", &Part::_parts);
    }

protected:
    // Takes a snapshot of two settings at the moment of waking. If Awake ran before the settings
    // were copied, hpAtAwake would show the default 1 instead of the copied value, and
    // partnerAtAwake would not be the copied partner.
    void Awake() override {
        ++awakes;
        hpAtAwake = _hp;
        partnerAtAwake = _partner.Get();
    }
    void Start() override { ++starts; }
    void Update() override {
        // Once set, the flag stays set, so a single Update that came ahead of Start is still
        // visible after later frames. The test must come before the increment of nothing but
        // updates; starts is changed by Start alone.
        updatedBeforeStart = updatedBeforeStart || starts == 0;
        ++updates;
    }
};

// Copies its template once, from inside a frame.
class Spawner : public Component {
public:
    Platform::Ref<GameObject> _template;
    GameObject* made = nullptr;
    static void Declare(ComponentDeclaration<Spawner>& d) { d.Field("_template", &Spawner::_template); }

protected:
    void Update() override {
        // Without this guard every frame would add another copy, and made would point at the
        // latest one rather than the one whose first frames are being followed.
        if (made == nullptr) {
            made = &GetScene().Instantiate(*_template);
        }
    }
};

// Has no Declare and is not registered by the fixture, so the scene has no list of its settings to
// copy by. Its class name is expected in the error message.
class Unregistered : public Component {};

class ClonerTest : public ::testing::Test {
protected:
    // The files are written first because the world is started on this folder. Layer "Hair" is 8,
    // which is the number the tests expect on copies of Monster.
    ClonerTest() {
        _assets.Write("project.json", R"({"layers": {"Hair": 8}, "scenes": ["scenes/Main.json"]})");
        _assets.Write("scenes/Main.json", R"({"objects": [
            {"name": "Spawner", "components": [{"type": "Spawner", "_template": {"prefab": "prefabs/Monster.json"}}]}
        ]})");
        // Monster's references cover the cases a copy has to tell apart: the root itself, a
        // child's Transform, a component on a child, a Socket found as a Plug two levels down, and
        // another prefab. Face points back at Monster, so the references also form a cycle.
        _assets.Write("prefabs/Monster.json", R"({"root": {
            "name": "Monster", "layer": "Hair",
            "components": [{"type": "Part", "_hp": 3, "_label": "monster", "_self": "Monster",
                            "_anchor": "Monster/Face", "_partner": "Monster/Face", "_socket": "Monster/Face/Hair",
                            "_group": ["Monster/Face", {"prefab": "prefabs/Other.json"}], "_parts": ["Monster/Face"],
                            "_outside": {"prefab": "prefabs/Other.json"}}],
            "children": [{"name": "Face", "position": [0, 1],
                          "components": [{"type": "Part", "_partner": "Monster"}],
                          "children": [{"name": "Hair", "components": [{"type": "Plug", "_size": 2}]}]}]
        }})");
        _assets.Write("prefabs/Other.json", R"({"root": {"name": "Other", "components": [{"type": "Part"}]}})");
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        // These names are the "type" strings used in the JSON above; a type missing here would
        // make the files that use it fail to load.
        options.registerMore = [](ComponentRegistry& r) {
            r.Register<Plug>("Plug");
            r.Register<Part>("Part");
            r.Register<Spawner>("Spawner");
        };
        _world = std::make_unique<Testing::TestWorld>(options);
    }

    Testing::TestWorld& World() { return *_world; }
    AssetDatabase& Assets() { return _world->Runtime().Assets(); }

    // The path starts below the given object and leaves out its own name, so "Face/Hair" is looked
    // up from Monster or from a copy of it. Gives null when nothing is found.
    static GameObject* Child(GameObject& o, const char* path) {
        Transform* t = o.GetTransform().Find(path);
        return t != nullptr ? &t->GetGameObject() : nullptr;
    }

    // Declared before _world, so it is destroyed after it: members go in reverse order, and the
    // world is gone before its assets folder object is.
    Testing::TempDir _assets{"quillmere-cloner"};
    std::unique_ptr<Testing::TestWorld> _world;
};

TEST_F(ClonerTest, ACopyOfABuiltTreeRefersIntoItselfAndOutwardAsBefore) {
    Scene& s = World().Scene();
    GameObject& root = s.CreateObject("Root");
    GameObject& child = s.CreateObject("Child", &root.GetTransform());
    GameObject& grand = s.CreateObject("Grandchild", &child.GetTransform());
    GameObject& sleeper = s.CreateObject("Sleeper", &root.GetTransform());
    GameObject& outside = s.CreateObject("Outside");
    Part& a = root.AddComponent<Part>();
    Part& b = child.AddComponent<Part>();
    Part& c = grand.AddComponent<Part>();
    Part& o = outside.AddComponent<Part>();
    Plug& plug = grand.AddComponent<Plug>();
    sleeper.AddComponent<Part>();
    sleeper.SetActive(false);
    // A disabled component still wakes but gets no updates. The copy must keep the disabled state,
    // which the later checks show as awakes 1 and updates 0 on cb.
    b.SetEnabled(false);
    root.SetLayer(8);
    child.GetTransform().SetLocalPosition({1, 2, 0});
    child.GetTransform().SetLocalRotation(30);
    child.GetTransform().SetLocalScale({2, 2, 1});
    plug._size = 6;
    a._hp = 5;
    a._weight = 2.5f;
    a._label = "root";
    a._tint = {0.1f, 0.2f, 0.3f, 0.4f};
    a._self = &root;
    a._outside = &outside;
    a._anchor = &child.GetTransform();
    a._partner = &b;
    a._socket = &plug;
    // One list holds a target inside the tree, one outside, the root itself and null. The expected
    // copy is {copyChild, &outside, &copy, nullptr}, in the same order.
    a._group = {&child, &outside, &root, nullptr};
    a._parts = {&c, &o};
    a.scratch = 9;
    b._partner = &a;

    GameObject& copy = s.Instantiate(root);
    ASSERT_NE(&copy, &root);
    GameObject* copyChild = Child(copy, "Child");
    GameObject* copyGrand = Child(copy, "Child/Grandchild");
    GameObject* copySleeper = Child(copy, "Sleeper");
    ASSERT_TRUE(copyChild && copyGrand && copySleeper);
    EXPECT_EQ(copy.Name(), "Root(Clone)");
    EXPECT_EQ(&copy.GetScene(), &s);
    EXPECT_EQ(copy.Layer(), 8);
    EXPECT_EQ(copyChild->GetTransform().LocalPosition(), Vector3(1, 2, 0));
    EXPECT_FLOAT_EQ(copyChild->GetTransform().LocalRotation(), 30);
    EXPECT_EQ(copyChild->GetTransform().LocalScale(), Vector3(2, 2, 1));
    EXPECT_FALSE(copySleeper->ActiveSelf());

    Part* ca = copy.GetComponent<Part>();
    Part* cb = copyChild->GetComponent<Part>();
    Part* cc = copyGrand->GetComponent<Part>();
    Plug* cplug = copyGrand->GetComponent<Plug>();
    ASSERT_TRUE(ca && cb && cc && cplug);
    EXPECT_EQ(ca->_self, &copy);
    EXPECT_EQ(ca->_anchor, &copyChild->GetTransform());
    EXPECT_EQ(ca->_partner, cb);
    EXPECT_EQ(ca->_socket, cplug);
    EXPECT_EQ(cb->_partner, ca);
    EXPECT_EQ(ca->_outside, &outside);
    EXPECT_EQ(Testing::Targets(ca->_group), (std::vector<GameObject*>{copyChild, &outside, &copy, nullptr}));
    EXPECT_EQ(Testing::Targets(ca->_parts), (std::vector<Part*>{cc, &o}));
    EXPECT_EQ(ca->_hp, 5);
    EXPECT_FLOAT_EQ(ca->_weight, 2.5f);
    EXPECT_EQ(ca->_label, "root");
    EXPECT_EQ(ca->_tint, a._tint);
    EXPECT_EQ(cplug->Size(), 6);
    EXPECT_EQ(ca->scratch, 0);
    EXPECT_FALSE(cb->Enabled());

    // The original is left as it was.
    EXPECT_EQ(a._self, &root);
    EXPECT_EQ(a._partner, &b);
    EXPECT_EQ(b._partner, &a);
    EXPECT_EQ(Testing::Targets(a._parts), (std::vector<Part*>{&c, &o}));
    EXPECT_EQ(a.awakes, 1);

    // Created at once, with every setting copied first; started before the first update.
    EXPECT_EQ(ca->awakes, 1);
    EXPECT_EQ(ca->hpAtAwake, 5);
    EXPECT_EQ(ca->partnerAtAwake, cb);
    EXPECT_EQ(cb->awakes, 1);
    EXPECT_EQ(copySleeper->GetComponent<Part>()->awakes, 0);
    EXPECT_EQ(ca->starts, 0);
    // One frame is enough for both Start and the first Update of the copy. The inactive Sleeper
    // still does not wake in it.
    World().Step();
    EXPECT_EQ(ca->starts, 1);
    EXPECT_EQ(ca->updates, 1);
    EXPECT_FALSE(ca->updatedBeforeStart);
    EXPECT_EQ(cb->updates, 0);
    EXPECT_EQ(copySleeper->GetComponent<Part>()->awakes, 0);
}

// Copies the same template twice. Each copy must refer into itself, never into the template or its
// sibling, and frames must leave the templates asleep.
TEST_F(ClonerTest, ACopyOfAPrefabTemplateIsFreshEveryTimeAndTheTemplateNeverRuns) {
    GameObject& monster = Assets().PrefabRoot("prefabs/Monster.json");
    GameObject& other = Assets().PrefabRoot("prefabs/Other.json");
    Part* template_ = monster.GetComponent<Part>();
    ASSERT_NE(template_, nullptr);
    Scene& s = World().Scene();

    // The given position replaces the root's own. Face keeps its local offset (0, 1), so it ends
    // up at (4, 5) + (0, 1) = (4, 6) in the world.
    GameObject& first = s.Instantiate(monster, Vector3(4, 5, 0));
    GameObject& second = s.Instantiate(monster);
    for (GameObject* copy : {&first, &second}) {
        SCOPED_TRACE(copy == &first ? "first" : "second");
        EXPECT_EQ(&copy->GetScene(), &s);
        EXPECT_EQ(copy->Layer(), 8);
        GameObject* face = Child(*copy, "Face");
        ASSERT_NE(face, nullptr);
        Part* p = copy->GetComponent<Part>();
        Part* facePart = face->GetComponent<Part>();
        ASSERT_TRUE(p && facePart);
        EXPECT_EQ(p->_self, copy);
        EXPECT_EQ(p->_anchor, &face->GetTransform());
        EXPECT_EQ(p->_partner, facePart);
        EXPECT_EQ(facePart->_partner, p);
        EXPECT_EQ(p->_socket, Child(*copy, "Face/Hair")->GetComponent<Plug>());
        EXPECT_EQ(p->_socket->Size(), 2);
        EXPECT_EQ(Testing::Targets(p->_parts), std::vector<Part*>{facePart});
        // What lies outside the template stays where it points.
        EXPECT_EQ(p->_outside, &other);
        EXPECT_EQ(Testing::Targets(p->_group), (std::vector<GameObject*>{face, &other}));
        EXPECT_EQ(p->_hp, 3);
        EXPECT_EQ(p->_label, "monster");
        EXPECT_EQ(p->awakes, 1);
    }
    EXPECT_EQ(first.GetTransform().Position(), Vector3(4, 5, 0));
    EXPECT_EQ(Child(first, "Face")->GetTransform().Position(), Vector3(4, 6, 0));
    EXPECT_NE(first.GetComponent<Part>()->_partner, second.GetComponent<Part>()->_partner);
    EXPECT_EQ(template_->_self, &monster);

    // Two frames give two updates, so a copy made between frames is started and updated in the
    // very next one.
    World().Step(2);
    EXPECT_EQ(first.GetComponent<Part>()->starts, 1);
    EXPECT_EQ(second.GetComponent<Part>()->updates, 2);
    for (GameObject* t : {&monster, Child(monster, "Face"), &other}) {
        EXPECT_EQ(t->GetComponent<Part>()->awakes, 0) << t->Name();
        EXPECT_FALSE(t->GetComponent<Part>()->IsAwake());
    }
}

TEST_F(ClonerTest, ACopyMadeDuringAFrameStartsBeforeItsFirstUpdate) {
    World().LoadScene(0);
    auto* spawner = World().Scene().Find("Spawner")->GetComponent<Spawner>();
    World().Step();
    ASSERT_NE(spawner->made, nullptr);
    Part* p = spawner->made->GetComponent<Part>();
    EXPECT_EQ(p->awakes, 1);
    // Whether the copy is already updated in the frame that made it is left open. That is why the
    // update count is only checked to be at least 1, while Start must have run exactly once.
    World().Step(2);
    EXPECT_EQ(p->starts, 1);
    EXPECT_GE(p->updates, 1);
    EXPECT_FALSE(p->updatedBeforeStart);
    EXPECT_EQ(Assets().PrefabRoot("prefabs/Monster.json").GetComponent<Part>()->awakes, 0);
}

TEST_F(ClonerTest, AFailedCopyLeavesNothingBehind) {
    Scene& s = World().Scene();
    GameObject& root = s.CreateObject("Root");
    GameObject& child = s.CreateObject("Child", &root.GetTransform());
    root.AddComponent<Part>();
    // Sits two levels below Root, under objects that can be copied. A failure here must also undo
    // whatever was made for the levels above.
    s.CreateObject("Deep", &child.GetTransform()).AddComponent<Unregistered>();
    GameObject& plain = s.CreateObject("Plain");
    plain.AddComponent<Part>();
    // A second scene sharing the same registry, so the refusal below comes from the parent
    // belonging to another scene and not from an unknown component type.
    Scene elsewhere("elsewhere", nullptr, &World().Runtime().Registry());
    GameObject& foreignParent = elsewhere.CreateObject("Foreign");
    const size_t count = s.Objects().size();

    try {
        s.Instantiate(root);
        ADD_FAILURE() << "copied a component without declared settings";
    } catch (const InvalidOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("Unregistered"), std::string::npos) << e.what();
    }
    EXPECT_EQ(s.Objects().size(), count);
    EXPECT_THROW(s.Instantiate(plain, {}, {}, &foreignParent.GetTransform()), InvalidOperationError);
    EXPECT_EQ(s.Objects().size(), count);
    EXPECT_EQ(elsewhere.Objects().size(), 1u);
    // The two are the originals on Root and Plain. A Part left over from a failed copy would raise
    // the number even if the object list looked right.
    EXPECT_EQ(s.FindComponents<Part>().size(), 2u);

    // The scene copies normally afterwards: a new copy is created at once.
    GameObject& copy = s.Instantiate(plain);
    EXPECT_EQ(copy.GetComponent<Part>()->awakes, 1);
    EXPECT_EQ(s.Objects().size(), count + 1);
}

// The parent stands at (10, 0) turned by 90 degrees, so the child's local (1, 0) becomes (0, 1)
// and its world position is (10, 1). A copy without a parent must take over these world values.
TEST_F(ClonerTest, ACopyOfAChildMadeAtTheTopKeepsItsPlaceInTheWorld) {
    Scene& s = World().Scene();
    GameObject& parent = s.CreateObject("Parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalRotation(90);
    GameObject& child = s.CreateObject("Child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1, 0, 0});
    Plug& plug = child.AddComponent<Plug>();
    plug._size = 4;

    // Instantiating a component copies its whole object and returns the matching component of the
    // copy.
    Plug& copied = s.Instantiate(plug);
    Transform& t = copied.GetTransform();
    EXPECT_NE(&copied, &plug);
    EXPECT_EQ(copied.Size(), 4);
    EXPECT_EQ(t.Parent(), nullptr);
    EXPECT_NEAR(t.Position().x, 10, 1e-4);
    EXPECT_NEAR(t.Position().y, 1, 1e-4);
    EXPECT_NEAR(t.Rotation(), 90, 1e-4);

    GameObject& under = s.CreateObject("Under");
    // With a parent given and position and rotation left empty, the local values are kept instead:
    // (1, 0, 0) under Under, whatever the world position of the original was.
    GameObject& placed = s.Instantiate(child, {}, {}, &under.GetTransform());
    EXPECT_EQ(placed.GetTransform().Parent(), &under.GetTransform());
    EXPECT_EQ(placed.GetTransform().LocalPosition(), Vector3(1, 0, 0));
}

// The copy becomes a child of an object that is itself being copied. The tree has to be taken as
// it stood before, or the copy would contain itself.
TEST_F(ClonerTest, ACopyPlacedInsideItsOriginalCopiesTheTreeAsItWas) {
    Scene& s = World().Scene();
    GameObject& root = s.CreateObject("Root");
    GameObject& child = s.CreateObject("Child", &root.GetTransform());
    s.CreateObject("Grandchild", &child.GetTransform());
    Part& a = root.AddComponent<Part>();
    a._self = &root;
    const size_t count = s.Objects().size();

    GameObject& copy = s.Instantiate(root, {}, {}, &child.GetTransform());
    EXPECT_EQ(s.Objects().size(), count + 3);
    EXPECT_EQ(copy.GetTransform().Parent(), &child.GetTransform());
    EXPECT_EQ(copy.GetTransform().ChildCount(), 1);
    ASSERT_NE(Child(copy, "Child/Grandchild"), nullptr);
    // The copied Child has just its Grandchild. The original Child has two children, its
    // Grandchild and the new copy, and the scene grows by exactly the three copied objects.
    EXPECT_EQ(Child(copy, "Child")->GetTransform().ChildCount(), 1);
    EXPECT_EQ(child.GetTransform().ChildCount(), 2);
    EXPECT_EQ(copy.GetComponent<Part>()->_self, &copy);
}

} // namespace
