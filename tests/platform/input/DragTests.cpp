/*
 * Checks how a press turns into a drag: which object takes it, when begin, drag and end are told
 * and with what data, and what happens when a handler ends the drag from inside. The fixture
 * scripts mouse or finger input, steps the world a frame at a time and lets probes on the objects
 * write what they hear to one shared journal. Tests then compare the journal with the expected
 * lines. A last test drags an object that behaves like a real handler, following the pointer and
 * springing back.
 */
#include "platform/cameras/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/IDragHandler.h"
#include "platform/input/Input.h"
#include "platform/input/PointerDragSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include "support/Expect.h"
#include "support/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

struct Heard {
    std::string line; // "<probe> begin|drag|end"
    // A copy, so each entry keeps the values of its own moment.
    PointerEventData data;
};
using Journal = std::vector<Heard>;

// Writes every drag notification it hears to the test's journal, then runs `then`.
class DragProbe final : public Component, public IDragHandler {
public:
    std::string name;
    // Must be set before the first notification, as Note uses it unchecked; DragTest::Probe does
    // so.
    Journal* journal = nullptr;
    // Gets the probe and the bare "begin", "drag" or "end", which lets a test act in the middle of
    // a notification.
    std::function<void(DragProbe&, const std::string& what)> then;
    int calls = 0;

    void OnBeginDrag(const PointerEventData& data) override { Note("begin", data); }
    void OnDrag(const PointerEventData& data) override { Note("drag", data); }
    void OnEndDrag(const PointerEventData& data) override { Note("end", data); }

private:
    void Note(const std::string& what, const PointerEventData& data) {
        // Written before `then` runs, so a notification whose action ends the drag is still in the
        // journal.
        journal->push_back({name + " " + what, data});
        if (then) {
            then(*this, what);
        }
        ++calls; // after `then`, which may have destroyed this very probe
    }
};

// As the finale's perfume bottle will be: follows the pointer on its own plane, and on release
// notes whether it was over the drop zone, then springs back.
class Bottle final : public Component, public IDragHandler {
public:
    // Not owned. It must be set before a drag ends, since OnEndDrag reads it unchecked.
    const Collider2D* dropZone = nullptr;
    // One entry for each drag that ended, true if the bottle was over the zone.
    std::vector<bool> drops;

    // Remembered for two uses: its z fixes the plane of the drag, and the whole position is where
    // the bottle returns.
    void OnBeginDrag(const PointerEventData&) override { _start = GetTransform().Position(); }
    void OnDrag(const PointerEventData&) override {
        const Camera& camera = *Camera::Main(GetScene());
        const Vector2 pointer = GetEngine().Extension<Input>().MousePosition();
        // Distance from the camera to the bottle's plane, which ScreenToWorldPoint takes as z. A
        // bottle at z = 1 and the camera at -10 give 11, and the bottle stays at z = 1.
        const float depth = _start.z - camera.GetTransform().Position().z;
        GetTransform().SetPosition(camera.ScreenToWorldPoint({pointer.x, pointer.y, depth}));
    }
    void OnEndDrag(const PointerEventData&) override {
        // Has to come before the spring back below, which would move the bottle off the zone. Only
        // x and y count, so a bottle at z = 1 can be over a zone at z = 0.
        drops.push_back(dropZone->WorldBounds().Contains(GetTransform().Position().XY()));
        GetTransform().SetPosition(_start);
    }

private:
    Vector3 _start;
};

// A camera at (0, 0, -10) seeing 10 units of height on the 1080 x 1920 design screen: 192 pixels a
// unit, the world's origin at the middle of the screen.
class DragTest : public testing::Test {
public:
    DragTest() { _camera.GetTransform().SetPosition({0, 0, -10}); }

    Scene& World() { return _world.Scene(); }
    PointerDragSystem& Drags() { return World().Extension<PointerDragSystem>(); }

    // World (2, 3) is pixel (540 + 384, 960 + 576) = (924, 1536). Depth plays no part: the view is
    // equally large on each plane.
    static Vector2 Screen(Vector2 world) { return Centre + world * 192; }

    GameObject& Object(const std::string& name, Vector3 at, GameObject* parent = nullptr) {
        GameObject& o = World().CreateObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
        // A world position even when there is a parent, so children can be placed without regard
        // to it.
        o.GetTransform().SetPosition(at);
        return o;
    }
    // A unit box.
    GameObject& Box(const std::string& name, Vector3 at, GameObject* parent = nullptr) {
        GameObject& o = Object(name, at, parent);
        o.AddComponent<BoxCollider2D>();
        return o;
    }
    DragProbe& Probe(GameObject& object, std::string name = {}) {
        auto& probe = object.AddComponent<DragProbe>();
        // An object with several probes needs a name for each; otherwise the object's own name
        // does.
        probe.name = name.empty() ? object.Name() : std::move(name);
        probe.journal = &_journal;
        return probe;
    }
    GameObject& Draggable(const std::string& name, Vector3 at) {
        GameObject& o = Box(name, at);
        Probe(o);
        return o;
    }
    // A full-screen image on a canvas.
    Image& Overlay() {
        GameObject& canvas = World().CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& panel = World().CreateObject("Panel", &canvas.GetTransform());
        auto& rect = panel.AddComponent<RectTransform>();
        // Anchors in opposite corners tie the size to the canvas, and a size delta of zero adds
        // nothing to that.
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetSizeDelta({0, 0});
        return panel.AddComponent<Image>();
    }

    // Press at `from`, move to `to`, release: a frame each.
    void Drag(Vector2 from, Vector2 to) {
        // Each step lets the input be seen before the next change. Without the steps between,
        // press, move and release would fall into one frame.
        _input.Press(from);
        _world.Step();
        _input.MoveTo(to);
        _world.Step();
        _input.Release();
        _world.Step();
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const Heard& h : _journal) {
            out.push_back(h.line);
        }
        return out;
    }

    static constexpr Vector2 Centre{540, 960};

    // Declared before the source and the camera, which are initialised from it and refer to what
    // it owns.
    Testing::TestWorld _world;
    ScriptedInputSource& _input = _world.Engine().Extension<Input>().MakeSource<ScriptedInputSource>();
    Camera& _camera = _world.Scene().CreateObject("Main Camera").AddComponent<Camera>();
    Journal _journal;
};

// What one Drag past the threshold yields: the move that starts it brings both begin and drag, the
// release only end.
std::vector<std::string> Dragged(const std::string& who) {
    return {who + " begin", who + " drag", who + " end"};
}

TEST_F(DragTest, BeginDragsAndEndFollowThePointerInOrder) {
    // The same gesture by the mouse and by a finger.
    struct Gesture {
        const char* name;
        std::function<void(ScriptedInputSource&, Vector2)> press, move;
        std::function<void(ScriptedInputSource&, Vector2)> release; // moves there first
    };
    const std::vector<Gesture> gestures{
        {"mouse", [](ScriptedInputSource& s, Vector2 p) { s.Press(p); },
         [](ScriptedInputSource& s, Vector2 p) { s.MoveTo(p); },
         [](ScriptedInputSource& s, Vector2 p) {
             // Release takes no position, unlike TouchEnd, so the pointer is moved first within
             // the same frame.
             s.MoveTo(p);
             s.Release();
         }},
        {"finger", [](ScriptedInputSource& s, Vector2 p) { s.TouchBegin(3, p); },
         [](ScriptedInputSource& s, Vector2 p) { s.TouchMove(3, p); },
         [](ScriptedInputSource& s, Vector2 p) { s.TouchEnd(3, p); }},
    };
    // On the plane z = 2, which the world points keep.
    GameObject& bottle = Draggable("Bottle", {0, 0, 2});
    struct Expected {
        std::string line;
        Vector2 position, delta;
    };
    // The first delta counts from the press and not from the (6, 8) reached on the way, so the
    // pixels spent within the threshold are not lost. Then (60, 40) - (20, 0) = (40, 40). The
    // release frame's last move of (20, 0) arrives as a drag of its own, which leaves the end a
    // delta of zero.
    const std::vector<Expected> expected{
        {"Bottle begin", Centre + Vector2{20, 0}, {20, 0}},
        {"Bottle drag", Centre + Vector2{20, 0}, {20, 0}},
        {"Bottle drag", Centre + Vector2{60, 40}, {40, 40}},
        {"Bottle drag", Centre + Vector2{80, 40}, {20, 0}},
        {"Bottle end", Centre + Vector2{80, 40}, {0, 0}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        _journal.clear();
        g.press(_input, Centre);
        _world.Step();
        // The target is settled at the press, before anything is dragged or told.
        EXPECT_EQ(Drags().PressTarget(), &bottle);
        // The length of (6, 8) is 10 pixels, so a drag begins only beyond 10.
        g.move(_input, Centre + Vector2{6, 8}); // exactly the threshold: still a tap
        _world.Step();
        EXPECT_TRUE(_journal.empty());
        EXPECT_FALSE(Drags().Dragging());
        g.move(_input, Centre + Vector2{20, 0});
        _world.Step(2); // the second frame did not move: nothing
        g.move(_input, Centre + Vector2{60, 40});
        _world.Step();
        g.release(_input, Centre + Vector2{80, 40});
        // The release and two idle frames, which must not bring a second end.
        _world.Step(3);
        EXPECT_EQ(Drags().PressTarget(), nullptr);

        // Must stop the test on a mismatch, as the loop below indexes the journal by the expected
        // count.
        ASSERT_EQ(_journal.size(), expected.size()) << testing::PrintToString(Lines());
        for (size_t i = 0; i < expected.size(); ++i) {
            const PointerEventData& d = _journal[i].data;
            const std::string what = _journal[i].line + " #" + std::to_string(i);
            EXPECT_EQ(_journal[i].line, expected[i].line);
            // Whole pixel values are exact in a float, so these are compared without a tolerance.
            EXPECT_EQ(d.position, expected[i].position) << what;
            EXPECT_EQ(d.pressPosition, Centre) << what;
            EXPECT_EQ(d.delta, expected[i].delta) << what;
            // Back from pixels to units: an offset of (60, 40) is about (0.3125, 0.2083).
            const Vector2 world = (expected[i].position - Centre) * (1.0f / 192);
            Testing::ExpectNear(d.worldPosition, {world.x, world.y, 2}, what);
        }
    }
}

TEST_F(DragTest, WhoTakesThePress) {
    const Vector2 on = Screen({0, 0});
    // 30 pixels are beyond the threshold of 10 yet only 0.16 units, so the pointer stays on a unit
    // box at the origin.
    const Vector2 beside = on + Vector2{30, 0};
    const Vector2 empty = Screen({2, 3});
    struct Case {
        const char* name;
        std::function<void(DragTest&)> build;
        Vector2 from, to;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases{
        {"a box with a handler",
         [](DragTest& t) {
             t.Draggable("Box", {0, 0, 0});
         },
         on, beside, Dragged("Box")},
        {"a move within the threshold",
         [](DragTest& t) {
             t.Draggable("Box", {0, 0, 0});
         },
         on,
         on + Vector2{-6, 8},
         {}},
        {"a press on empty space moved over a box",
         [](DragTest& t) {
             // The target is chosen at the press alone; reaching the box later in the gesture does
             // not count.
             t.Draggable("Box", {0, 0, 0});
         },
         empty,
         on,
         {}},
        {"a box moved since the last step",
         [](DragTest& t) {
             GameObject& box = t.Draggable("Box", {2, 3, 0});
             // Lets the world see the box at (2, 3) first. The press must then find it at its new
             // place, although no step lies between.
             t._world.Step();
             box.GetTransform().SetPosition({0, 0, 0});
         },
         on, beside, Dragged("Box")},
        {"an image that catches taps in front",
         [](DragTest& t) {
             t.Draggable("Box", {0, 0, 0});
             t.Overlay();
         },
         on,
         beside,
         {}},
        {"an image that lets taps through",
         [](DragTest& t) {
             t.Draggable("Box", {0, 0, 0});
             t.Overlay().SetRaycastTarget(false);
         },
         on, beside, Dragged("Box")},
        {"the handler of the collider's parent",
         [](DragTest& t) {
             // The handler sits on an object without a collider, so the search has to climb from
             // the collider that was hit.
             GameObject& bottle = t.Object("Bottle", {0, 0, 0});
             t.Probe(bottle);
             t.Box("Glass", {0, 0, 0}, &bottle);
         },
         on, beside, Dragged("Bottle")},
        {"a disabled handler is passed over for its parent's",
         [](DragTest& t) {
             GameObject& bottle = t.Object("Bottle", {0, 0, 0});
             t.Probe(bottle);
             t.Probe(t.Box("Glass", {0, 0, 0}, &bottle)).SetEnabled(false);
         },
         on, beside, Dragged("Bottle")},
        {"the one nearer the camera of two",
         [](DragTest& t) {
             // At z = -1 it is 9 units from the camera, the other 10. Made first, it cannot win by
             // age. Shifted by 0.3 it still covers x from -0.2 to 0.8 and so the press.
             t.Draggable("Front", {0.3f, 0, -1});
             t.Draggable("Back", {0, 0, 0});
         },
         on, beside, Dragged("Front")},
        {"the one made later of two as near",
         [](DragTest& t) {
             t.Draggable("Older", {0.3f, 0, 0});
             t.Draggable("Newer", {0, 0, 0});
         },
         on, beside, Dragged("Newer")},
        {"not a trigger in front",
         [](DragTest& t) {
             t.Draggable("Bottle", {0, 0, 0});
             // It has a handler of its own and is nearer, so only being a trigger keeps it from
             // taking the press.
             t.Draggable("Zone", {0, 0, -1}).GetComponent<BoxCollider2D>()->SetIsTrigger(true);
         },
         on, beside, Dragged("Bottle")},
        {"a solid box without a handler in front",
         [](DragTest& t) {
             t.Draggable("Bottle", {0, 0, 0});
             // The nearest solid collider takes the press even if nobody above it handles drags;
             // the bottle behind gets nothing.
             t.Box("Lid", {0, 0, -1});
         },
         on,
         beside,
         {}},
        {"no main camera",
         [](DragTest& t) {
             t.Draggable("Box", {0, 0, 0});
             t._camera.SetEnabled(false);
         },
         on,
         beside,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragTest& t = *this;
        for (GameObject* root : World().RootObjects()) {
            // The camera is kept for all cases, since `_camera` refers to it. All other objects go
            // at once, so that none can take the next case's press.
            if (root != &_camera.GetGameObject()) {
                World().DestroyImmediate(*root);
            }
        }
        // The case without a main camera switches it off.
        _camera.SetEnabled(true);
        _journal.clear();
        c.build(t);
        Drag(c.from, c.to);
        EXPECT_EQ(Lines(), c.heard);
    }
}

TEST_F(DragTest, AHandlerThatEndsItsDragIsToldNoMore) {
    // What A does in its first drag; B is the object's other handler.
    struct Case {
        const char* name;
        std::function<void(DragTest&, DragProbe&)> act;
        std::vector<std::string> heard;
    };
    // B misses even the drag that A is just hearing, and nobody is told of an end.
    const std::vector<std::string> cut{"A begin", "B begin", "A drag"};
    // A destruction at the end of the frame still lets B hear the running drag, but no end
    // follows. In the last case the object and its drag live on for B alone: A missed a
    // notification while disabled and stays out of this drag, even though B enables it again in
    // the same frame.
    const std::vector<Case> cases{
        {"destroys the object at the end of the frame",
         [](DragTest& t, DragProbe& a) { t.World().Destroy(a.GetGameObject()); },
         {"A begin", "B begin", "A drag", "B drag"}},
        {"destroys the object at once",
         [](DragTest& t, DragProbe& a) { t.World().DestroyImmediate(a.GetGameObject()); }, cut},
        {"deactivates the object", [](DragTest&, DragProbe& a) { a.GetGameObject().SetActive(false); }, cut},
        {"cancels the press", [](DragTest& t, DragProbe&) { t.Drags().Cancel(); }, cut},
        {"disables itself, and B enables it again",
         [](DragTest&, DragProbe& a) {
             a.SetEnabled(false);
             // Index 1 is B, which was added second. Set during A's drag, the action first runs in
             // B's turn of that same frame.
             a.GetGameObject().GetComponents<DragProbe>()[1]->then = [&a](DragProbe&, const std::string&) {
                 a.SetEnabled(true);
             };
         },
         {"A begin", "B begin", "A drag", "B drag", "B drag", "B end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _journal.clear();
        GameObject& bottle = Box("Bottle", {0, 0, 0});
        DragProbe& a = Probe(bottle, "A");
        Probe(bottle, "B");
        bool acted = false;
        a.then = [this, &c, &acted](DragProbe& self, const std::string& what) {
            // Acts once, in the frame that crosses the threshold, so that a later drag line of A's
            // would show that it is still being told.
            if (what == "drag" && !acted) {
                acted = true;
                c.act(*this, self);
            }
        };
        _input.Press(Centre);
        _world.Step();
        // The first move starts the drag; the second is the one that a handler which dropped out
        // must not hear.
        for (float x : {20.0f, 40.0f}) {
            _input.MoveTo(Centre + Vector2{x, 0});
            _world.Step();
        }
        _input.Release();
        _world.Step(2);
        EXPECT_EQ(Lines(), c.heard);
        EXPECT_EQ(Drags().PressTarget(), nullptr);
        // Looked up by name because `bottle` no longer refers to a living object after the cases
        // that destroy it.
        if (GameObject* left = World().Find("Bottle")) {
            World().DestroyImmediate(*left);
        }
    }
}

TEST_F(DragTest, ABottleFollowsThePointerAndSpringsBackFromTheDropZone) {
    GameObject& zone = Box("Drop Zone", {2, 0, 0});
    auto& zoneCollider = *zone.GetComponent<BoxCollider2D>();
    // As a trigger the zone takes no press itself and serves only for the bounds check on release.
    zoneCollider.SetIsTrigger(true);
    GameObject& bottleObject = Box("Bottle", {0, 0, 1});
    auto& bottle = bottleObject.AddComponent<Bottle>();
    bottle.dropZone = &zoneCollider;

    _input.Press(Screen({0, 0}));
    _world.Step();
    _input.MoveTo(Screen({1, 0.5f}));
    _world.Step();
    Testing::ExpectNear(bottleObject.GetTransform().Position(), {1, 0.5f, 1}, "follows on its own plane");
    _input.MoveTo(Screen({2, 0}));
    // Move and release fall into one frame. The bottle must get the drag before the end, or it
    // would be judged at (1, 0.5), outside the zone's x from 1.5 to 2.5.
    _input.Release();
    _world.Step();
    EXPECT_EQ(bottle.drops, std::vector<bool>{true});
    Testing::ExpectNear(bottleObject.GetTransform().Position(), {0, 0, 1}, "sprung back");

    // Pressed over the zone, where it was let go: the bottle is back home, the trigger takes nothing.
    Drag(Screen({2, 0}), Screen({2.5f, 0}));
    EXPECT_EQ(bottle.drops.size(), 1u);
    // From home again, let go away from the zone.
    Drag(Screen({0, 0}), Screen({-1, 0}));
    // Let go at x = -1, outside the zone, which adds a false.
    EXPECT_EQ(bottle.drops, (std::vector<bool>{true, false}));
}

} // namespace
