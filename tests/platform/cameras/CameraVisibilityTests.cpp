/*
 * Checks when a renderer counts as in view of a camera and when its object is told of a change. A
 * test puts renderers and a Watcher into a small world, changes something, lets w.Step() run the
 * check, then compares IsVisible() with the Watcher's counts. A renderer's first check sets its
 * state silently; a later one tells the object if the state differs. Being off at a check makes it
 * forget the state, so the next check is a first one again. The last test holds these rules
 * against a model that intersects bounds with views after random changes.
 */
#include "platform/cameras/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RendererVisibility.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"

#include "support/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Counts what the object of a renderer hears.
class Watcher : public Component {
public:
    int invisible = 0;
    int visible = 0;
    // Runs inside the visibility check, so what it moves, switches or destroys can affect
    // renderers that the same pass has still to reach.
    std::function<void(Watcher&)> onInvisible;

protected:
    void OnBecameInvisible() override {
        // Counted before the handler runs, because the handler may destroy objects; nothing here
        // touches this object once it returns.
        ++invisible;
        // Calling an empty std::function throws, so a Watcher without a handler just counts.
        if (onInvisible) {
            onInvisible(*this);
        }
    }
    void OnBecameVisible() override { ++visible; }
};

// The main camera at the origin sees x in [-2.8125, 2.8125] and y in [-5, 5].
class VisibilityTest : public ::testing::Test {
protected:
    VisibilityTest() {
        camera.GetTransform().SetPosition({0, 0, -10});
        // 100 pixels make one world unit here, so a sprite at x = 0 covers -0.5 to 0.5.
        sprite.pixelWidth = 100;
        sprite.pixelHeight = 100;
    }

    // Both pointers belong to the scene and dangle once the object is destroyed.
    struct Seen {
        SpriteRenderer* renderer;
        Watcher* watcher;
    };
    // The Watcher sits on the renderer's own object, since that is where the news of a change
    // arrives. The renderer has not been checked when this returns: it stays not visible until the
    // next step.
    Seen Add(const std::string& name, Vector3 position) {
        GameObject& o = w.Scene().CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(&sprite);
        return {&r, &o.AddComponent<Watcher>()};
    }

    // Must stay declared before the camera: members are initialised in this order, and the camera
    // is created in this world's scene.
    Testing::TestWorld w;
    Camera& camera = w.Scene().CreateObject("Main Camera").AddComponent<Camera>();
    Sprite sprite;
};

// The counts follow changes of state and not frames: the five steps spent out of view add nothing
// to the one message, and neither do the extra steps after the return.
TEST_F(VisibilityTest, LeavingTheViewIsToldOnceAndComingBackToo) {
    const Seen hair = Add("Hair", {0, 0});
    EXPECT_FALSE(hair.renderer->IsVisible());
    w.Step();
    // In view at its first check: visible, with nothing to tell.
    EXPECT_TRUE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->visible, 0);

    hair.renderer->GetTransform().SetPosition({10, 0});
    w.Step();
    EXPECT_FALSE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->invisible, 1);
    w.Step(5);
    EXPECT_EQ(hair.watcher->invisible, 1);

    // The sprite now covers y from -4.5 to -3.5, inside the lower edge at -5.
    hair.renderer->GetTransform().SetPosition({0, -4});
    w.Step(3);
    EXPECT_TRUE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->visible, 1);
    EXPECT_EQ(hair.watcher->invisible, 1);
}

struct EdgeRow {
    std::string what;
    Vector3 position;
    bool visible;
};

// What counts is the box of the sprite against the view, not its centre. At x = 3.2 the left edge
// is at 2.7, inside 2.8125; at 3.4 it is at 2.9, outside. Upwards, 5.4 leaves the lower edge at
// 4.9, inside 5, and -5.6 leaves the upper edge at -5.1, outside.
TEST_F(VisibilityTest, ARendererPartlyInViewIsSeen) {
    // The sprite reaches 0.5 around its centre.
    const std::vector<EdgeRow> rows = {
        {"centre outside, edge inside on the right", {3.2f, 0}, true},
        {"just beyond the right", {3.4f, 0}, false},
        {"edge inside at the top", {0, 5.4f}, true},
        {"beyond the bottom", {0, -5.6f}, false},
        {"beyond a corner", {3.4f, 5.6f}, false},
    };
    for (const auto& row : rows) {
        // The renderers of earlier rows stay in the scene; each row reads just its own.
        const Seen s = Add(row.what, row.position);
        w.Step();
        EXPECT_EQ(s.renderer->IsVisible(), row.visible) << row.what;
    }
}

// The silent first check still records that the renderer is hidden. Without that record the later
// arrival would look like another first check and would not be told.
TEST_F(VisibilityTest, ARendererFirstSeenOutOfViewIsToldWhenItComesIn) {
    const Seen hair = Add("Hair", {0, 20});
    w.Step();
    EXPECT_FALSE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->invisible, 0);
    hair.renderer->GetTransform().SetPosition({0, 0});
    w.Step();
    EXPECT_EQ(hair.watcher->visible, 1);
    EXPECT_EQ(hair.watcher->invisible, 0);
}

TEST_F(VisibilityTest, ADisabledRendererIsNotVisibleAndTellsNothing) {
    const Seen hair = Add("Hair", {0, 0});
    w.Step();
    hair.renderer->SetEnabled(false);
    // This step checks while the renderer is off, which is what makes it forget that it was
    // visible. Without a step between off and on, the old state would be kept and the move would
    // be told.
    w.Step();
    EXPECT_FALSE(hair.renderer->IsVisible());
    hair.renderer->GetTransform().SetPosition({10, 0});
    w.Step();
    EXPECT_EQ(hair.watcher->invisible, 0);
    // Back on out of view: a first check again, so still nothing to tell.
    hair.renderer->SetEnabled(true);
    w.Step();
    EXPECT_FALSE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->invisible, 0);
    hair.renderer->GetTransform().SetPosition({0, 0});
    w.Step();
    EXPECT_TRUE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->visible, 1);
    // An inactive object is not visible either.
    hair.renderer->GetGameObject().SetActive(false);
    // No step comes between: switching the object off shows in IsVisible() at once.
    EXPECT_FALSE(hair.renderer->IsVisible());
}

// A renderer is visible if at least one enabled camera sees it, and a message is due when that
// combined answer changes, not when a single camera gains or loses it.
TEST_F(VisibilityTest, EveryCameraCounts) {
    GameObject& second = w.Scene().CreateObject("Second Camera");
    // The same view as the main camera's, moved by 20: x from 17.1875 to 22.8125, so the two views
    // do not overlap.
    second.GetTransform().SetPosition({20, 0, -10});
    Camera& other = second.AddComponent<Camera>();
    const Seen hair = Add("Hair", {0, 0});
    w.Step();
    // From the main camera's view into the second's: never out of every view.
    hair.renderer->GetTransform().SetPosition({20, 0});
    w.Step();
    EXPECT_TRUE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->invisible, 0);
    // The renderer has not moved; losing the one camera that saw it is enough to make it leave.
    other.SetEnabled(false);
    w.Step();
    EXPECT_FALSE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->invisible, 1);
    // The main camera moving over it brings it back.
    camera.GetTransform().SetPosition({19, 0, -10});
    w.Step();
    EXPECT_EQ(hair.watcher->visible, 1);
}

TEST_F(VisibilityTest, LinesAreSeenByTheirPoints) {
    GameObject& o = w.Scene().CreateObject("Rope");
    auto& line = o.AddComponent<LineRenderer>();
    auto& watcher = o.AddComponent<Watcher>();
    // The points are then world positions, so the object's own place has no part in the result.
    line.SetUseWorldSpace(true);
    line.SetPositions({{-20, 0}, {-10, 0}});
    w.Step();
    EXPECT_FALSE(line.IsVisible());
    // The line now runs from x = -10 to 0. Its object has not moved, so the change of a point has
    // to call for the new check by itself.
    line.SetPosition(1, {0, 0});
    w.Step();
    EXPECT_TRUE(line.IsVisible());
    EXPECT_EQ(watcher.visible, 1);
}

// Covers both ways of destroying from inside a handler: the pass must skip an object that is
// already gone and still reach the ones after it.
TEST_F(VisibilityTest, AHandlerMayDestroyObjectsAndTheRestAreStillChecked) {
    const Seen first = Add("First", {0, 0});
    const Seen second = Add("Second", {1, 0});
    const Seen third = Add("Third", {-1, 0});
    // The first goes at the end of the frame; the second, checked after it, goes at once.
    int firstTold = 0;
    first.watcher->onInvisible = [&second, &firstTold](Watcher& self) {
        ++firstTold;
        self.GetScene().Destroy(self.GetGameObject());
        self.GetScene().DestroyImmediate(second.watcher->GetGameObject());
    };
    w.Step();
    // All three leave in the same pass, so the second has a message due at the moment the first
    // one's handler destroys it.
    for (const Seen& s : {first, second, third}) {
        s.renderer->GetTransform().SetPosition({10, 0});
    }
    w.Step();
    EXPECT_EQ(firstTold, 1);
    // From here on first and second hold dangling pointers, so the scene is asked by name instead.
    EXPECT_EQ(w.Scene().Find("First"), nullptr);
    EXPECT_EQ(w.Scene().Find("Second"), nullptr);
    EXPECT_EQ(third.watcher->invisible, 1);
    // One more pass, to show that the removals left nothing behind that tells the third again.
    w.Step();
    EXPECT_EQ(third.watcher->invisible, 1);
}

// The renderer stays still throughout, so a check that looked for moved renderers alone would miss
// both changes.
TEST_F(VisibilityTest, TheCameraMovingAloneBringsARendererInAndOut) {
    const Seen hair = Add("Hair", {10, 0});
    w.Step();
    EXPECT_FALSE(hair.renderer->IsVisible());
    camera.GetTransform().SetPosition({10, 0, -10});
    w.Step();
    EXPECT_TRUE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->visible, 1);
    // A still camera over a still renderer: nothing more to tell.
    w.Step(3);
    EXPECT_EQ(hair.watcher->visible, 1);
    camera.GetTransform().SetPosition({0, 0, -10});
    w.Step();
    EXPECT_FALSE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->invisible, 1);
}

// Each row makes a renderer out of view, then brings it in without moving its own transform, then
// takes it out again the same way: both changes are told.
struct BoundsChangeRow {
    std::string what;
    // Builds the object in the given scene and returns its renderer; the sprite is the fixture's
    // and is ignored by the rows that make lines.
    std::function<Renderer&(Scene&, Sprite&)> make;
    std::function<void(Renderer&)> bringIn;
    std::function<void(Renderer&)> takeOut;
};

TEST_F(VisibilityTest, WhatChangesTheBoundsWithoutMovingTheRendererIsSeen) {
    Sprite wide;
    wide.pixelWidth = 300;
    wide.pixelHeight = 100;
    // Dereferences the parent unchecked, so it is for the rows whose make gives the renderer a
    // parent.
    const auto parentOf = [](Renderer& r) -> Transform& { return *r.GetTransform().Parent(); };
    const std::vector<BoundsChangeRow> rows = {
        {"its parent moved",
         [](Scene& s, Sprite& picture) -> Renderer& {
             GameObject& parent = s.CreateObject("Parent");
             GameObject& o = s.CreateObject("Hair", &parent.GetTransform());
             // World x is 10 with the parent at 0, and 0 once the parent stands at -10.
             o.GetTransform().SetLocalPosition({10, 0});
             auto& r = o.AddComponent<SpriteRenderer>();
             r.SetSprite(&picture);
             return r;
         },
         [parentOf](Renderer& r) { parentOf(r).SetPosition({-10, 0}); },
         [parentOf](Renderer& r) { parentOf(r).SetPosition({0, 0}); }},
        {"a grandparent turned",
         [](Scene& s, Sprite& picture) -> Renderer& {
             GameObject& grand = s.CreateObject("Grand");
             GameObject& parent = s.CreateObject("Parent", &grand.GetTransform());
             GameObject& o = s.CreateObject("Hair", &parent.GetTransform());
             // The sprite covers x from 3.5 to 4.5, beyond 2.8125. A quarter turn of the
             // grandparent carries it to (0, 4), where y from 3.5 to 4.5 lies under the top edge
             // at 5.
             o.GetTransform().SetLocalPosition({4, 0});
             auto& r = o.AddComponent<SpriteRenderer>();
             r.SetSprite(&picture);
             return r;
         },
         [parentOf](Renderer& r) { parentOf(r).Parent()->SetRotation(90); },
         [parentOf](Renderer& r) { parentOf(r).Parent()->SetRotation(0); }},
        {"a wider sprite",
         [](Scene& s, Sprite& picture) -> Renderer& {
             GameObject& o = s.CreateObject("Hair");
             // One unit wide, the sprite begins at x = 3.3, out of view; three units wide, it
             // begins at 2.3, in view.
             o.GetTransform().SetPosition({3.8f, 0});
             auto& r = o.AddComponent<SpriteRenderer>();
             r.SetSprite(&picture);
             return r;
         },
         [&wide](Renderer& r) { dynamic_cast<SpriteRenderer&>(r).SetSprite(&wide); },
         [this](Renderer& r) { dynamic_cast<SpriteRenderer&>(r).SetSprite(&sprite); }},
        {"a wider line",
         [](Scene& s, Sprite&) -> Renderer& {
             auto& r = s.CreateObject("Rope").AddComponent<LineRenderer>();
             r.SetUseWorldSpace(true);
             // The start point lies 0.6875 beyond the right edge. Half of a start width of 2 is 1
             // and bridges that; half of 0.1 does not.
             r.SetPositions({{3.5f, 0}, {4, 0}});
             return r;
         },
         [](Renderer& r) { dynamic_cast<LineRenderer&>(r).SetStartWidth(2); },
         [](Renderer& r) { dynamic_cast<LineRenderer&>(r).SetStartWidth(0.1f); }},
        {"a point of a line",
         [](Scene& s, Sprite&) -> Renderer& {
             auto& r = s.CreateObject("Rope").AddComponent<LineRenderer>();
             r.SetUseWorldSpace(true);
             r.SetPositions({{3.5f, 0}, {4, 0}});
             return r;
         },
         [](Renderer& r) { dynamic_cast<LineRenderer&>(r).SetPosition(0, {0, 0}); },
         [](Renderer& r) { dynamic_cast<LineRenderer&>(r).SetPosition(0, {3.5f, 0}); }},
        {"a line into local space",
         [](Scene& s, Sprite&) -> Renderer& {
             GameObject& o = s.CreateObject("Rope");
             // The same numbers mean two places: as world points they run from x = 3.5 to 4, out
             // of view, and as local points from -0.5 to 0, in view.
             o.GetTransform().SetPosition({-4, 0});
             auto& r = o.AddComponent<LineRenderer>();
             r.SetUseWorldSpace(true);
             r.SetPositions({{3.5f, 0}, {4, 0}});
             return r;
         },
         [](Renderer& r) { dynamic_cast<LineRenderer&>(r).SetUseWorldSpace(false); },
         [](Renderer& r) { dynamic_cast<LineRenderer&>(r).SetUseWorldSpace(true); }},
    };
    for (const auto& row : rows) {
        Renderer& r = row.make(w.Scene(), sprite);
        // Added before the first step, so that it hears whatever the first check might tell.
        auto& watcher = r.GetGameObject().AddComponent<Watcher>();
        w.Step();
        EXPECT_FALSE(r.IsVisible()) << row.what;
        row.bringIn(r);
        w.Step();
        EXPECT_TRUE(r.IsVisible()) << row.what;
        EXPECT_EQ(watcher.visible, 1) << row.what;
        row.takeOut(r);
        w.Step();
        EXPECT_FALSE(r.IsVisible()) << row.what;
        EXPECT_EQ(watcher.invisible, 1) << row.what;
        // Climbs to the top of the row's hierarchy: the grandparent in the second row, the
        // renderer's own object where there is no parent. Starting from there removes the parents
        // too before the next row builds its own.
        Transform* root = &r.GetTransform();
        while (root->Parent() != nullptr) {
            root = root->Parent();
        }
        w.Scene().DestroyImmediate(root->GetGameObject());
    }
}

// A trail's bounds come from its samples and change with time alone, so it must be checked again
// although nothing moves it.
TEST_F(VisibilityTest, ATrailLeavesTheViewWhenItsLastSampleInViewAgesOut) {
    GameObject& o = w.Scene().CreateObject("Comet");
    auto& trail = o.AddComponent<TrailRenderer>();
    auto& watcher = o.AddComponent<Watcher>();
    trail.SetTrailTime(0.1f);
    w.Step();
    EXPECT_TRUE(trail.IsVisible());
    // Its object leaves at once; the samples taken in view keep it seen until they are gone.
    o.GetTransform().SetPosition({20, 0});
    w.Step();
    EXPECT_TRUE(trail.IsVisible());
    // With no new samples, 0.2 s is twice the trail time of 0.1 s and the trail runs empty, which
    // counts as out of view.
    trail.SetEmitting(false);
    w.StepSeconds(0.2);
    EXPECT_FALSE(trail.IsVisible());
    EXPECT_EQ(watcher.invisible, 1);
}

// State is forgotten at a check that finds the renderer off, not at the moment it is switched off.
// Here it is on again before the next check, so the move in between is told as usual.
TEST_F(VisibilityTest, ARendererSwitchedOffAndOnBetweenTwoChecksIsComparedWithItsLastCheck) {
    const Seen hair = Add("Hair", {0, 0});
    w.Step();
    hair.renderer->SetEnabled(false);
    hair.renderer->GetTransform().SetPosition({10, 0});
    hair.renderer->SetEnabled(true);
    w.Step();
    EXPECT_EQ(hair.watcher->invisible, 1);
    // The same through its object.
    hair.renderer->GetGameObject().SetActive(false);
    hair.renderer->GetTransform().SetPosition({0, 0});
    hair.renderer->GetGameObject().SetActive(true);
    w.Step();
    EXPECT_EQ(hair.watcher->visible, 1);
}

// The pass reads the state of a renderer when it reaches it, so the order of checks, here the
// order of creation, decides whether a handler's change shows in this pass or the next.
TEST_F(VisibilityTest, WhatAHandlerChangesIsSeenInTheSamePassByTheRenderersCheckedAfterIt) {
    const Seen first = Add("First", {0, 0});
    const Seen second = Add("Second", {10, 0});
    const Seen third = Add("Third", {0, 0});
    w.Step();
    // The first, told it left, brings the second in (checked after it: seen in this pass) and
    // switches the third off (also after it: forgotten in this pass, so nothing to tell of its move).
    first.watcher->onInvisible = [&](Watcher&) {
        second.renderer->GetTransform().SetPosition({0, 0});
        third.renderer->SetEnabled(false);
    };
    first.renderer->GetTransform().SetPosition({10, 0});
    // The third is out of view as well when the pass starts; being switched off before its turn is
    // what keeps it silent.
    third.renderer->GetTransform().SetPosition({10, 0});
    w.Step();
    EXPECT_EQ(first.watcher->invisible, 1);
    EXPECT_EQ(second.watcher->visible, 1);
    EXPECT_EQ(third.watcher->invisible, 0);
    EXPECT_FALSE(third.renderer->IsVisible());

    // The second, told it left, brings the first back (checked before it: seen at the next check).
    first.watcher->onInvisible = nullptr;
    second.watcher->onInvisible = [&](Watcher&) { first.renderer->GetTransform().SetPosition({0, 0}); };
    second.renderer->GetTransform().SetPosition({10, 0});
    // The first was checked, still out of view, before the second's handler moved it, so its
    // message waits for the following step.
    w.Step();
    EXPECT_EQ(second.watcher->invisible, 1);
    EXPECT_EQ(first.watcher->visible, 0);
    w.Step();
    EXPECT_EQ(first.watcher->visible, 1);
}

// Guards the saving and not just the answers: LastChecked() gives how many renderers the last pass
// looked at.
TEST_F(VisibilityTest, AStillSceneUnderAStillCameraIsNotLookedAtAgain) {
    std::vector<Seen> hairs;
    for (int i = 0; i < 20; ++i) {
        // Five columns at x = -2 to 2 and four rows at y = 0 to 3, all in view.
        hairs.push_back(Add("Hair " + std::to_string(i), {static_cast<float>(i % 5) - 2, static_cast<float>(i / 5)}));
    }
    const auto checked = [this] { return w.Scene().Extension<RendererVisibility>().LastChecked(); };
    w.Step();
    EXPECT_EQ(checked(), 20);
    w.Step(3);
    EXPECT_EQ(checked(), 0);
    // One moved: that one.
    hairs[7].renderer->GetTransform().SetPosition({0, 1});
    w.Step();
    EXPECT_EQ(checked(), 1);
    // Switching off costs one check, in which its state is forgotten; it is not looked at after
    // that.
    hairs[3].renderer->SetEnabled(false);
    w.Step();
    EXPECT_EQ(checked(), 1);
    // The camera moved a little: of those that are on, only the ones whose box lies within the move
    // of an edge of the view can have crossed it.
    const Bounds2D view = camera.ViewRect();
    std::vector<float> reach;
    for (const Seen& hair : hairs) {
        const Bounds2D b = hair.renderer->WorldBounds();
        // How far the view could move in each direction before the box is wholly out. For the
        // column at x = -2 the box ends at -1.5, and -1.5 + 2.8125 gives 1.3125.
        const float gaps[] = {b.max.x - view.min.x, view.max.x - b.min.x, b.max.y - view.min.y, view.max.y - b.min.y};
        reach.push_back(*std::min_element(std::begin(gaps), std::end(gaps))); // all are in view
    }
    // Half a column past the nearest ones to an edge.
    const float move = *std::min_element(reach.begin(), reach.end()) + 0.5f;
    int near = 0;
    for (size_t i = 0; i < hairs.size(); ++i) {
        // Number 3 is switched off and does not count, whatever its reach.
        near += i != 3 && reach[i] <= move ? 1 : 0;
    }
    // The count must differ both from none and from all 19 that are on, or it would not show that
    // the pass chooses.
    ASSERT_GT(near, 0);
    ASSERT_LT(near, 19);
    camera.GetTransform().SetPosition({move, 0, -10});
    w.Step();
    EXPECT_EQ(checked(), near);
    w.Step();
    EXPECT_EQ(checked(), 0);
    // Far off: every one that is on, and each is told.
    camera.GetTransform().SetPosition({40, 0, -10});
    w.Step();
    EXPECT_EQ(checked(), 19);
    for (int i = 0; i < 20; ++i) {
        // The column at x = -2 was told at the smaller move and the others now, so the total is
        // one for both.
        EXPECT_EQ(hairs[static_cast<size_t>(i)].watcher->invisible, i == 3 ? 0 : 1) << i;
    }
    w.Step();
    EXPECT_EQ(checked(), 0);
}

// The check looks only at what changed; a check of every renderer against every view at each camera
// stage is what it must agree with, whatever moves, turns, switches, swaps or goes between frames.
TEST(VisibilityAgreesWithAFullCheck, UnderRandomChangesToRenderersParentsAndCameras) {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    Camera& main = scene.CreateObject("Main Camera").AddComponent<Camera>();
    main.GetTransform().SetPosition({0, 0, -10});
    GameObject& otherObject = scene.CreateObject("Other Camera");
    otherObject.GetTransform().SetPosition({12, 0, -10});
    Camera& other = otherObject.AddComponent<Camera>();
    other.SetEnabled(false);
    Sprite small;
    small.pixelWidth = 100;
    small.pixelHeight = 100;
    Sprite large;
    large.pixelWidth = 400;
    large.pixelHeight = 150;

    // A fixed seed repeats the same run with the same standard library. The distributions are not
    // fixed by the standard, so another library may draw other values.
    std::mt19937 random(20261225);
    // chance(30) holds for the draws 0 to 29 out of 0 to 99.
    const auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const auto within = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    // Gives an index from 0 to n - 1. n must not be zero, as n - 1 would wrap round to the largest
    // size_t.
    const auto pick = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };

    std::vector<GameObject*> groups;
    for (int i = 0; i < 4; ++i) {
        // Groups 0 and 1 are roots, 2 hangs under 0 and 3 under 1, so a change to a root reaches
        // renderers through one or two levels.
        Transform* parent = i < 2 ? nullptr : &groups[static_cast<size_t>(i - 2)]->GetTransform();
        groups.push_back(&scene.CreateObject("Group " + std::to_string(i), parent));
    }
    // The model's own record of a renderer: its state at the last frame it was on, and the
    // messages it should have had so far.
    struct Tracked {
        Renderer* renderer;
        Watcher* watcher;
        int expectedVisible = 0;
        int expectedInvisible = 0;
        enum { Unknown, Visible, Hidden } seen = Unknown;
    };
    std::vector<Tracked> tracked;
    const auto make = [&](int n) {
        GameObject& o = scene.CreateObject("R" + std::to_string(n), &groups[pick(groups.size())]->GetTransform());
        // Braces evaluate their values from left to right, so the order of the random draws is
        // settled.
        o.GetTransform().SetLocalPosition({within(-8, 8), within(-8, 8)});
        Renderer* r = nullptr;
        switch (n % 3) {
        case 0: {
            auto& sprite = o.AddComponent<SpriteRenderer>();
            sprite.SetSprite(&small);
            r = &sprite;
            break;
        }
        case 1: {
            auto& line = o.AddComponent<LineRenderer>();
            line.SetPositions({{0, 0}, {within(-3, 3), within(-3, 3)}});
            // About a third of the lines ignore the moves of their parents.
            line.SetUseWorldSpace(chance(30));
            r = &line;
            break;
        }
        default: {
            auto& trail = o.AddComponent<TrailRenderer>();
            // Short enough for samples to age out within a few frames, so that bounds also change
            // without any call.
            trail.SetTrailTime(0.05f);
            r = &trail;
            break;
        }
        }
        tracked.push_back({r, &o.AddComponent<Watcher>()});
    };
    for (int n = 0; n < 24; ++n) {
        make(n);
    }
    int made = 24;
    int changesTold = 0;

    for (int frame = 0; frame < 400; ++frame) {
        // From 0 to 3 changes, so some frames change nothing and the pass has to be right while
        // skipping.
        const int changes = static_cast<int>(pick(4));
        for (int c = 0; c < changes; ++c) {
            Tracked& t = tracked[pick(tracked.size())];
            GameObject& object = t.renderer->GetGameObject();
            switch (pick(12)) {
            case 0:
                object.GetTransform().SetLocalPosition({within(-8, 8), within(-8, 8)});
                break;
            case 1:
                groups[pick(groups.size())]->GetTransform().SetPosition({within(-4, 4), within(-4, 4)});
                break;
            case 2:
                groups[pick(groups.size())]->GetTransform().SetRotation(within(0, 360));
                break;
            case 3:
                groups[pick(groups.size())]->GetTransform().SetLocalScale({within(0.5f, 2), within(0.5f, 2), 1});
                break;
            case 4:
                t.renderer->SetEnabled(!t.renderer->Enabled());
                break;
            case 5:
                object.SetActive(!object.ActiveSelf());
                break;
            case 6: {
                GameObject& g = *groups[pick(groups.size())];
                // The first group changes state less often: a pick of it takes effect in one case
                // out of five.
                if (&g != groups[0] || chance(20)) {
                    g.SetActive(!g.ActiveSelf());
                }
                break;
            }
            case 7:
                main.GetTransform().SetPosition({within(-3, 3), within(-3, 3), -10});
                break;
            case 8:
                other.SetEnabled(!other.Enabled());
                break;
            case 9:
                if (auto* sprite = dynamic_cast<SpriteRenderer*>(t.renderer)) {
                    sprite->SetSprite(sprite->Sprite() == &small ? &large : &small);
                } else if (auto* line = dynamic_cast<LineRenderer*>(t.renderer)) {
                    // Index 1 exists because lines are made with two points here.
                    line->SetPosition(1, {within(-6, 6), within(-6, 6)});
                    line->SetStartWidth(within(0.05f, 1.5f));
                } else if (auto* trail = dynamic_cast<TrailRenderer*>(t.renderer)) {
                    trail->SetEmitting(!trail->Emitting());
                }
                break;
            case 10:
                // The new parent is one of the groups and the object never is, so no cycle can
                // arise.
                object.GetTransform().SetParent(&groups[pick(groups.size())]->GetTransform());
                break;
            default:
                // A renderer goes and another comes.
                if (tracked.size() > 12) {
                    // The index is taken while t still refers to its entry. Erasing, and the
                    // push_back in make, can leave t and object dangling, so nothing uses them
                    // after this.
                    const size_t at = static_cast<size_t>(&t - tracked.data());
                    scene.DestroyImmediate(object);
                    tracked.erase(tracked.begin() + static_cast<std::ptrdiff_t>(at));
                }
                make(made++);
                break;
            }
        }
        w.Step();
        std::vector<Bounds2D> views;
        // The main camera is never disabled, so there is at least one view.
        for (const Camera* c : {&main, &other}) {
            if (c->IsActiveAndEnabled()) {
                views.push_back(c->ViewRect());
            }
        }
        for (Tracked& t : tracked) {
            const std::string what = t.renderer->GetGameObject().Name() + " at frame " + std::to_string(frame);
            if (!t.renderer->IsActiveAndEnabled()) {
                // Forgotten at the end of the frame and not at the switch, so off and on again
                // within one frame still compares with the old state.
                t.seen = Tracked::Unknown;
                EXPECT_FALSE(t.renderer->IsVisible()) << what;
                continue;
            }
            const Bounds2D bounds = t.renderer->WorldBounds();
            bool inView = false;
            for (const Bounds2D& v : views) {
                inView = inView || v.Intersects(bounds);
            }
            const auto now = inView ? Tracked::Visible : Tracked::Hidden;
            // The first frame in a known state sets the record and expects no message.
            if (t.seen != Tracked::Unknown && t.seen != now) {
                ++(inView ? t.expectedVisible : t.expectedInvisible);
                ++changesTold;
            }
            t.seen = now;
            // Stops at the first disagreement, since the counts would stay wrong in the frames
            // that follow.
            ASSERT_EQ(t.renderer->IsVisible(), inView) << what;
            ASSERT_EQ(t.watcher->visible, t.expectedVisible) << what;
            ASSERT_EQ(t.watcher->invisible, t.expectedInvisible) << what;
        }
    }
    // The run told many changes, so that agreeing meant something.
    EXPECT_GT(changesTold, 100);
}

} // namespace
