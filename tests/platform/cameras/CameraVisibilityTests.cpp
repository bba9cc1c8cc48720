#include "platform/cameras/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

#include "support/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Counts what the object of a renderer hears.
class Watcher : public Component {
public:
    int invisible = 0;
    int visible = 0;
    std::function<void(Watcher&)> onInvisible;

protected:
    void OnBecameInvisible() override {
        ++invisible;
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
        sprite.pixelWidth = 100;
        sprite.pixelHeight = 100;
    }

    struct Seen {
        SpriteRenderer* renderer;
        Watcher* watcher;
    };
    Seen Add(const std::string& name, Vector3 position) {
        GameObject& o = w.Scene().CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(&sprite);
        return {&r, &o.AddComponent<Watcher>()};
    }

    Testing::TestWorld w;
    Camera& camera = w.Scene().CreateObject("Main Camera").AddComponent<Camera>();
    Sprite sprite;
};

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
        const Seen s = Add(row.what, row.position);
        w.Step();
        EXPECT_EQ(s.renderer->IsVisible(), row.visible) << row.what;
    }
}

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
    EXPECT_FALSE(hair.renderer->IsVisible());
}

TEST_F(VisibilityTest, EveryCameraCounts) {
    GameObject& second = w.Scene().CreateObject("Second Camera");
    second.GetTransform().SetPosition({20, 0, -10});
    Camera& other = second.AddComponent<Camera>();
    const Seen hair = Add("Hair", {0, 0});
    w.Step();
    // From the main camera's view into the second's: never out of every view.
    hair.renderer->GetTransform().SetPosition({20, 0});
    w.Step();
    EXPECT_TRUE(hair.renderer->IsVisible());
    EXPECT_EQ(hair.watcher->invisible, 0);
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
    line.SetUseWorldSpace(true);
    line.SetPositions({{-20, 0}, {-10, 0}});
    w.Step();
    EXPECT_FALSE(line.IsVisible());
    line.SetPosition(1, {0, 0});
    w.Step();
    EXPECT_TRUE(line.IsVisible());
    EXPECT_EQ(watcher.visible, 1);
}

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
    for (const Seen& s : {first, second, third}) {
        s.renderer->GetTransform().SetPosition({10, 0});
    }
    w.Step();
    EXPECT_EQ(firstTold, 1);
    EXPECT_EQ(w.Scene().Find("First"), nullptr);
    EXPECT_EQ(w.Scene().Find("Second"), nullptr);
    EXPECT_EQ(third.watcher->invisible, 1);
    w.Step();
    EXPECT_EQ(third.watcher->invisible, 1);
}

} // namespace
