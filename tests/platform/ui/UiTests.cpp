#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include "support/TestWorld.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Platform;

namespace {

// The end of a wired click: counts what reached it.
class ClickCounter final : public Component {
public:
    void Count() { ++clicks; }
    int clicks = 0;
    static void Declare(ComponentDeclaration<ClickCounter>& d) { d.Method("Count", &ClickCounter::Count); }
};

constexpr const char* ProjectText = R"({"designResolution": [1080, 1920], "scenes": ["scenes/Menu.json"]})";

// Two buttons side by side on a 1080x1920 canvas (the design size, so one design pixel is one screen pixel).
constexpr const char* MenuText = R"({"objects": [
    {"name": "Counter", "components": [{"type": "ClickCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "components": [
            {"type": "RectTransform", "_anchoredPosition": [0, -200], "_sizeDelta": [400, 160]},
            {"type": "Image", "_color": [0.2, 0.6, 0.3, 1]},
            {"type": "Button", "_onClick": [{"target": "Counter", "method": "ClickCounter.Count"},
                                            {"target": "Counter", "method": "ClickCounter.Count"}]}]}]}
]})";

class UiTest : public testing::Test {
protected:
    UiTest() {
        _assets.Write("project.json", ProjectText);
        _assets.Write("scenes/Menu.json", MenuText);
        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        options.registerMore = [](ComponentRegistry& r) { r.Register<ClickCounter>("ClickCounter"); };
        _world = std::make_unique<Testing::TestWorld>(options);
        _input = &_world->Engine().Extension<Input>().MakeSource<ScriptedInputSource>();
    }

    Scene& MakeCanvas(Vector2 screen) {
        Scene& scene = _world->Scene();
        scene.Extension<CameraSystem>().SetScreenSize(screen);
        _canvas = &scene.CreateObject("Canvas");
        _canvas->AddComponent<Canvas>();
        return scene;
    }

    RectTransform& Element(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                           Vector2 pivot, Vector2 size, Vector2 position) {
        GameObject& o =
            _world->Scene().CreateObject(name, parent != nullptr ? parent : &_canvas->GetTransform());
        auto& rect = o.AddComponent<RectTransform>();
        rect.SetAnchors(anchorMin, anchorMax);
        rect.SetPivot(pivot);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(position);
        return rect;
    }

    // A 200x200 button centred `x` design pixels from the middle, counting its code clicks.
    Button& MakeButton(const std::string& name, float x, int& clicks) {
        RectTransform& rect =
            Element(name, nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {x, 0});
        rect.GetGameObject().AddComponent<Image>();
        Button& button = rect.GetGameObject().AddComponent<Button>();
        _subscriptions.push_back(button.AddListener([&clicks] { ++clicks; }));
        return button;
    }

    void Tap(Vector2 down, Vector2 up) {
        _input->Press(down);
        _world->Step();
        _input->MoveTo(up);
        _input->Release();
        _world->Step();
    }

    UiSystem& Ui() { return _world->Scene().Extension<UiSystem>(); }

    Testing::TempDir _assets{"quillmere-ui"};
    std::unique_ptr<Testing::TestWorld> _world;
    ScriptedInputSource* _input = nullptr;
    GameObject* _canvas = nullptr;
    std::vector<Subscription> _subscriptions;
};

constexpr Vector2 Left{240, 960};  // centre of a button at x = -300 on 1080x1920
constexpr Vector2 Right{840, 960}; // centre of a button at x = +300

} // namespace

TEST_F(UiTest, AnchorsAndSizesFollowTheScreenAndTheCanvasScale) {
    struct Layout {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, size, position;
        bool childOfPrevious;
    };
    const std::vector<Layout> layouts{
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, false},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 192}, {0, 48}, false},
        {"inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-96, -96}, {0, 0}, false},
        {"top right", {1, 1}, {1, 1}, {1, 1}, {300, 150}, {-60, -60}, false},
        {"strip in top right", {0, 0}, {1, 0}, {0, 0}, {0, 40}, {0, 10}, true},
    };
    struct Screen {
        Vector2 size;
        float scale;
        std::vector<Bounds2D> expected;
    };
    // 1080x2340: min(1, 1.22) = 1. 1000x1000: min(0.926, 1000/1920) = 0.5208.
    const std::vector<Screen> screens{
        {{1080, 2340},
         1,
         {{{440, 1120}, {640, 1220}},
          {{0, 48}, {1080, 240}},
          {{48, 48}, {1032, 2292}},
          {{720, 2130}, {1020, 2280}},
          {{720, 2140}, {1020, 2180}}}},
        {{1000, 1000},
         1000.0f / 1920.0f,
         {{{447.917f, 473.958f}, {552.083f, 526.042f}},
          {{0, 25}, {1000, 125}},
          {{25, 25}, {975, 975}},
          {{812.5f, 890.625f}, {968.75f, 968.75f}},
          {{812.5f, 895.833f}, {968.75f, 916.667f}}}},
    };
    MakeCanvas(screens[0].size);
    std::vector<RectTransform*> rects;
    for (const Layout& l : layouts) {
        Transform* parent = l.childOfPrevious ? &rects.back()->GetTransform() : nullptr;
        rects.push_back(&Element(l.name, parent, l.anchorMin, l.anchorMax, l.pivot, l.size, l.position));
    }
    for (const Screen& s : screens) {
        _world->Scene().Extension<CameraSystem>().SetScreenSize(s.size);
        const Canvas& canvas = *_canvas->GetComponent<Canvas>();
        EXPECT_NEAR(canvas.Scale(), s.scale, 1e-5f);
        EXPECT_EQ(canvas.ScreenRect().max, s.size);
        for (size_t i = 0; i < layouts.size(); ++i) {
            const Bounds2D r = rects[i]->ScreenRect();
            const Bounds2D& e = s.expected[i];
            const std::string where = std::string(layouts[i].name) + " on " + std::to_string(int(s.size.x)) +
                                      "x" + std::to_string(int(s.size.y));
            EXPECT_NEAR(r.min.x, e.min.x, 0.01f) << where;
            EXPECT_NEAR(r.min.y, e.min.y, 0.01f) << where;
            EXPECT_NEAR(r.max.x, e.max.x, 0.01f) << where;
            EXPECT_NEAR(r.max.y, e.max.y, 0.01f) << where;
        }
    }
}

// Settings may hold any float: a rect far past every screen stays finite and inside a range whole
// pixels hold, for its children too and whatever its scale; and it still catches a tap anywhere.
TEST_F(UiTest, ARectFarPastTheScreenStaysFiniteAndInRange) {
    MakeCanvas({1080, 1920});
    RectTransform& huge = Element("Huge", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1e30f, 1e30f}, {0, 0});
    RectTransform& child = Element("Child", &huge.GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {3e38f, 3e38f}, {0, 0});
    child.GetTransform().SetLocalScale({1e30f, 1e30f, 1});
    const float limit = 1 << 20;
    for (const auto& [name, rect] : {std::pair{"huge", huge.ScreenRect()}, std::pair{"child", child.ScreenRect()},
                                     std::pair{"child drawn", child.DrawnRect()}}) {
        SCOPED_TRACE(name);
        for (const float v : {rect.min.x, rect.min.y, rect.max.x, rect.max.y}) {
            EXPECT_TRUE(std::isfinite(v)) << v;
            EXPECT_LE(std::abs(v), limit) << v;
        }
        EXPECT_LT(rect.min.x, 0);
        EXPECT_GT(rect.max.x, 1080);
    }
    int clicks = 0;
    _subscriptions.push_back(huge.GetGameObject().AddComponent<Button>().AddListener([&clicks] { ++clicks; }));
    huge.GetGameObject().AddComponent<Image>();
    Tap({10, 10}, {10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PressAndReleaseOnTheSameButtonClicksItOnceOnRelease) {
    MakeCanvas({1080, 1920});
    int a = 0;
    int b = 0;
    Button& left = MakeButton("A", -300, a);
    MakeButton("B", 300, b);

    _input->Press(Left);
    _world->Step();
    EXPECT_EQ(Ui().Pressed(), &left);
    EXPECT_EQ(a, 0) << "nothing until the release";
    _input->Release();
    _world->Step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(Ui().Pressed(), nullptr);

    _world->Step(3);
    EXPECT_EQ(a, 1) << "one release, one click";
    Tap(Right, Right);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(UiTest, PressOnOneButtonAndReleaseOnAnotherClicksNeither) {
    MakeCanvas({1080, 1920});
    int a = 0;
    int b = 0;
    MakeButton("A", -300, a);
    MakeButton("B", 300, b);
    Tap(Left, Right);
    Tap(Right, Left);
    Tap({540, 100}, Left); // pressed on nothing
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    Tap(Left, Left + Vector2{90, -90}); // still inside A
    EXPECT_EQ(a, 1);
}

TEST_F(UiTest, ARaycastImageInFrontBlocksTheButtonBehindAndANonRaycastOneDoesNot) {
    MakeCanvas({1080, 1920});
    int a = 0;
    Button& button = MakeButton("A", -300, a);
    RectTransform& backdrop = Element("Backdrop", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Image& dark = backdrop.GetGameObject().AddComponent<Image>();
    dark.SetColor({0, 0, 0, 0.7f});

    _input->MoveTo(Left);
    _world->Step();
    EXPECT_EQ(Ui().Raycast(Left), &dark);
    EXPECT_TRUE(Ui().PointerOverUi());
    Tap(Left, Left);
    EXPECT_EQ(a, 0) << "the backdrop is drawn after the button";

    dark.SetRaycastTarget(false);
    EXPECT_EQ(Ui().Raycast(Left), button.GetGameObject().GetComponent<Image>());
    Tap(Left, Left);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(Ui().Raycast({540, 100}), nullptr) << "nothing catches the empty bottom";

    // Under the backdrop, the button is its child and so drawn after it.
    dark.SetRaycastTarget(true);
    button.GetTransform().SetParent(&backdrop.GetTransform());
    Tap(Left, Left);
    EXPECT_EQ(a, 2);
}

// The raycast looks only at the images that woke, but still answers in draw order: a later root
// over an earlier one, a child over its parent whatever their ages, a later sibling over an earlier
// one, the later of two images on one object; an image woken late counts, a destroyed one does not.
TEST_F(UiTest, TheRaycastHitsWhatIsDrawnLastUnderThePointer) {
    MakeCanvas({1080, 1920});
    const auto full = [this](const std::string& name, Transform* parent) -> Image& {
        RectTransform& r = Element(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        return r.GetGameObject().AddComponent<Image>();
    };
    Image& back = full("Back", nullptr);
    Image& front = full("Front", nullptr);
    EXPECT_EQ(Ui().Raycast(Left), &front) << "the later sibling";
    Image& child = full("Child", &back.GetTransform());
    EXPECT_EQ(Ui().Raycast(Left), &front) << "a child draws with its parent, under a later sibling of it";
    front.GetTransform().SetParent(&child.GetTransform());
    EXPECT_EQ(Ui().Raycast(Left), &front) << "a grandchild over its older ancestors";
    Image& second = front.GetGameObject().AddComponent<Image>();
    EXPECT_EQ(Ui().Raycast(Left), &second) << "the later image of one object";

    GameObject& late = _world->Scene().CreateObject("Late");
    late.SetActive(false);
    RectTransform& lateRect = late.AddComponent<RectTransform>();
    lateRect.SetAnchors({0, 0}, {1, 1});
    Image& lateImage = late.AddComponent<Image>();
    EXPECT_EQ(Ui().Raycast(Left), &second) << "an inactive root catches nothing";
    late.SetActive(true);
    EXPECT_EQ(Ui().Raycast(Left), &lateImage) << "woken by its activation, and the last root";
    _world->Scene().DestroyImmediate(late);
    _world->Scene().DestroyImmediate(front.GetGameObject());
    EXPECT_EQ(Ui().Raycast(Left), &child);
}

TEST_F(UiTest, DisabledInactiveAndNonInteractableButtonsGetNothing) {
    MakeCanvas({1080, 1920});
    int a = 0;
    Button& button = MakeButton("A", -300, a);

    button.SetEnabled(false);
    Tap(Left, Left);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(Ui().Raycast(Left), button.GetGameObject().GetComponent<Image>())
        << "its image still catches the tap";

    button.SetEnabled(true);
    button.SetInteractable(false);
    Tap(Left, Left);
    EXPECT_EQ(a, 0);

    button.SetInteractable(true);
    button.GetGameObject().SetActive(false);
    Tap(Left, Left);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(Ui().Raycast(Left), nullptr);

    // Deactivated while held: the release does not click even once it is back.
    button.GetGameObject().SetActive(true);
    _input->Press(Left);
    _world->Step();
    EXPECT_EQ(Ui().Pressed(), &button);
    button.GetGameObject().SetActive(false);
    button.GetGameObject().SetActive(true);
    _input->Release();
    _world->Step();
    EXPECT_EQ(a, 0);

    Tap(Left, Left);
    EXPECT_EQ(a, 1) << "and it works again";
}

TEST_F(UiTest, AWiredClickCallsTheSceneFilesListenersThenCodeListeners) {
    _world->LoadScene(0);
    _world->Step();
    Scene& scene = _world->Scene();
    Button& play = *scene.Find("Canvas/Play")->GetComponent<Button>();
    auto& counter = *scene.Find("Counter")->GetComponent<ClickCounter>();
    std::vector<int> seen;
    Subscription s = play.AddListener([&] { seen.push_back(counter.clicks); });

    // Design size on screen: the button is 400x160 around (540, 760).
    const Bounds2D rect = play.GetGameObject().GetComponent<RectTransform>()->ScreenRect();
    EXPECT_EQ(rect.Center(), (Vector2{540, 760}));
    EXPECT_EQ(rect.Size(), (Vector2{400, 160}));

    Tap({700, 800}, {700, 800});
    EXPECT_EQ(counter.clicks, 2) << "two wired listeners";
    EXPECT_EQ(seen, std::vector<int>{2}) << "the code listener runs after them";
    Tap({760, 760}, {760, 760}); // just right of it
    EXPECT_EQ(counter.clicks, 2);
}

TEST_F(UiTest, TheObjectsScaleShrinksWhatCatchesTapsAboutThePivot) {
    MakeCanvas({1080, 1920});
    int clicks = 0;
    Button& button = MakeButton("A", -300, clicks); // 200x200 about (240, 960)
    RectTransform& rect = *button.GetGameObject().GetComponent<RectTransform>();
    struct Case {
        Vector3 scale;
        Vector2 tap;
        int clicks;
    };
    const std::vector<Case> cases{
        {{1, 1, 1}, {330, 960}, 1},                                    // inside the full size
        {{0.5f, 0.5f, 1}, {330, 960}, 0},                              // now outside: the rect is 100 wide
        {{0.5f, 0.5f, 1}, {280, 1000}, 1}, {{0, 0, 1}, {240, 960}, 0}, // a panel scaled away catches nothing
        {{-1, 1, 1}, {330, 960}, 1},                                   // mirrored, same size
    };
    for (const Case& c : cases) {
        button.GetTransform().SetLocalScale(c.scale);
        clicks = 0;
        Tap(c.tap, c.tap);
        EXPECT_EQ(clicks, c.clicks) << "scale " << c.scale.x << ", tap at " << c.tap.x << ", " << c.tap.y;
    }
    EXPECT_EQ(rect.ScreenRect().Size(), (Vector2{200, 200})) << "the layout itself is not scaled";
}
