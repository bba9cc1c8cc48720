#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderStage.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// A 270 x 480 target for a 1080 x 1920 design: a design pixel is a quarter of a target pixel.
constexpr int Width = 270;
constexpr int Height = 480;

class UiDrawListTest : public ::testing::Test {
protected:
    UiDrawListTest() {
        w.Scene().CreateObject("Main Camera").AddComponent<Camera>().GetTransform().SetPosition({0, 0, -10});
        canvas.AddComponent<Canvas>();
        picture.pixelWidth = picture.pixelHeight = 100;
    }

    GameObject& Element(const std::string& name, Vector2 size, Vector2 offset, GameObject* parent = nullptr) {
        GameObject& o = w.Scene().CreateObject(name, &(parent != nullptr ? *parent : canvas).GetTransform());
        auto& rect = o.AddComponent<RectTransform>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        return o;
    }

    const DrawList& Build() {
        w.Scene().Extension<CameraSystem>().SetScreenSize({Width, Height});
        w.Scene().Extension<RenderStage>().Build(list, Width, Height);
        return list;
    }

    Testing::TestWorld w;
    GameObject& canvas = w.Scene().CreateObject("Canvas");
    Sprite picture;
    DrawList list;
};

TEST_F(UiDrawListTest, ImagesAndCaptionsFollowTheWorldInHierarchyOrder) {
    // Made in an order unlike the hierarchy's: the child first, the later sibling before the earlier.
    GameObject& panel = Element("Panel", {400, 200}, {0, 0});
    GameObject& second = Element("Second", {40, 40}, {0, 400});
    GameObject& child = Element("Child", {200, 100}, {100, 0}, &panel);
    child.AddComponent<Text>().SetText("child");
    second.AddComponent<Image>().SetColor({0, 0, 1, 1});
    panel.AddComponent<Image>().SetSprite(&picture);
    second.GetTransform().SetParent(&canvas.GetTransform(), false); // moved last among the canvas's children
    auto& world = w.Scene().CreateObject("World").AddComponent<SpriteRenderer>();
    world.SetSprite(&picture);
    world.SetSortingOrder(100); // still under every UI element

    const DrawList& out = Build();
    std::vector<DrawKind> kinds;
    for (const DrawCommand& c : out.commands) {
        kinds.push_back(c.kind);
    }
    EXPECT_EQ(kinds, (std::vector<DrawKind>{DrawKind::Sprite, DrawKind::Sprite, DrawKind::Text, DrawKind::FilledRect}))
        << "the world, the panel, its child's caption, then the sibling moved last";

    // The panel: 400 x 200 design pixels = 100 x 50 target pixels about the middle (135, 240).
    const DrawCommand& p = out.commands[1];
    EXPECT_EQ(p.rect, (PixelRect{85, 215, 100, 50}));
    EXPECT_EQ(p.sprite, &picture);
    const DrawCommand& t = out.commands[2];
    EXPECT_EQ(t.rect, (PixelRect{135 + 25 - 25, 240 - 12.5f, 50, 25}));
    EXPECT_EQ(out.texts.at(t.text), "child");
    EXPECT_EQ(t.fontPixels, 12) << "48 design pixels";
    EXPECT_EQ(t.wrapWidth, 50);
    const DrawCommand& f = out.commands[3];
    EXPECT_EQ(f.tint, (Color{0, 0, 1, 1}));
    for (const DrawCommand& c : out.commands) {
        EXPECT_EQ(c.clip, out.Target());
    }
}

TEST_F(UiDrawListTest, APopStretchesTheCaptionAndHiddenOrFadedElementsDrawNothing) {
    GameObject& caption = Element("Caption", {400, 200}, {0, 0});
    caption.AddComponent<Text>().SetText("pop");
    caption.GetTransform().SetLocalScale({1.5f, 2, 1});
    const DrawList& out = Build();
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_EQ(out.commands[0].textScale, (Vector2{1.5f, 2}));
    EXPECT_EQ(out.commands[0].wrapWidth, 100) << "laid out in the unscaled rect";

    caption.GetComponent<Text>()->SetAlpha(0);
    Element("Inactive", {40, 40}, {0, 0}).AddComponent<Image>().GetGameObject().SetActive(false);
    Element("Disabled", {40, 40}, {0, 0}).AddComponent<Image>().SetEnabled(false);
    Element("Closed", {40, 40}, {0, 0}).AddComponent<Image>().GetTransform().SetLocalScale({0, 0, 1});
    EXPECT_TRUE(Build().commands.empty());
}

} // namespace
