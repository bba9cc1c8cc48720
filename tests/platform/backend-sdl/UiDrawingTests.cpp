#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/backend-sdl/TextRasterizer.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "support/Pixels.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include "SoftwareRenderer.h"

#include <SDL.h>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Platform;
using Platform::Sdl::Rgba;
using Platform::Sdl::SceneRenderer;
using Platform::Sdl::TextRasterizer;
using Testing::Bytes;
using Testing::Near;

namespace {

// 270 x 480 against the 1080 x 1920 design: one design pixel is a quarter of an image pixel.
constexpr int Width = 270;
constexpr int Height = 480;
constexpr Color Background{0.2f, 0.4f, 0.6f, 1};

struct Box {
    int left = Width, top = Height, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int W() const { return right - left + 1; }
    int H() const { return bottom - top + 1; }
};

class UiDrawingTest : public ::testing::Test {
protected:
    UiDrawingTest() {
        camera.GetTransform().SetPosition({0, 0, -10});
        camera.SetBackgroundColor(Background);
        canvas.AddComponent<Canvas>();
    }

    // A rect of `size` design pixels centred `offset` from the screen's middle.
    GameObject& Element(const std::string& name, Vector2 size, Vector2 offset = {},
                        GameObject* parent = nullptr) {
        GameObject& o = w.Scene().CreateObject(name, &(parent != nullptr ? *parent : canvas).GetTransform());
        auto& rect = o.AddComponent<RectTransform>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        return o;
    }

    Image& Panel(const std::string& name, Vector2 size, Color color, Vector2 offset = {},
                 GameObject* parent = nullptr) {
        auto& panel = Element(name, size, offset, parent).AddComponent<Image>();
        panel.SetColor(color);
        return panel;
    }

    Text& Caption(const std::string& text, Vector2 size, Color color = Color::White()) {
        auto& t = Element("Caption", size).AddComponent<Text>();
        t.SetText(text);
        t.SetColor(color);
        t.SetFontSize(160); // 40 image pixels
        return t;
    }

    // Where the image differs from the background.
    Box Drawn() const {
        Box b;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                if (!Near(image.PixelAt(x, y), Bytes(Background), 8)) {
                    b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x),
                         std::max(b.bottom, y)};
                }
            }
        }
        return b;
    }

    // The brightest red, green and blue found among the drawn pixels.
    Rgba Brightest() const {
        Rgba m{0, 0, 0, 255};
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const Rgba p = image.PixelAt(x, y);
                m = {std::max(m.r, p.r), std::max(m.g, p.g), std::max(m.b, p.b), 255};
            }
        }
        return m;
    }

    Testing::TempDir dir{"quillmere-ui-drawing"};
    Testing::TestWorld w;
    Camera& camera = w.Scene().CreateObject("Main Camera").AddComponent<Camera>();
    GameObject& canvas = w.Scene().CreateObject("Canvas");
    SceneRenderer image{Width, Height};
};

Color Over(Color top, Color under) {
    const float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

} // namespace

TEST_F(UiDrawingTest, PanelsFillTheirRectsOverTheWorldInTapOrder) {
    Sprite white;
    white.path = dir.Write("white.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                        R"(<rect width="10" height="10" fill="#fff"/></svg>)");
    white.pixelWidth = white.pixelHeight = 100; // one world unit
    GameObject& world = w.Scene().CreateObject("Sprite");
    world.AddComponent<SpriteRenderer>().SetSprite(&white);
    world.GetTransform().SetLocalScale({10, 10, 1}); // the whole middle of the screen

    const Color green{0, 1, 0, 1};
    const Color halfRed{1, 0, 0, 0.5f};
    // 400 x 200 design pixels = 100 x 50 image pixels about the middle (135, 240).
    Image& back = Panel("Back", {400, 200}, green);
    Panel("Front", {200, 200}, halfRed, {100, 0}, &back.GetGameObject()); // child: drawn after its parent
    Panel("Hidden", {1080, 1920}, {0, 0, 1, 1}).GetGameObject().SetActive(false);
    image.Draw(w.Scene());

    EXPECT_TRUE(Near(image.PixelAt(100, 240), Bytes(green))) << "the panel covers the sprite";
    EXPECT_TRUE(Near(image.PixelAt(170, 240), Bytes(Over(halfRed, green)))) << "its child blends over it";
    EXPECT_TRUE(Near(image.PixelAt(135, 200), Bytes(Color::White()))) << "the world shows around the panels";
    EXPECT_TRUE(Near(image.PixelAt(84, 240), Bytes(Color::White()))) << "left edge at 85";
    EXPECT_TRUE(Near(image.PixelAt(86, 240), Bytes(green)));
}

TEST_F(UiDrawingTest, ScaleShrinksAPanelAboutItsPivotAndAlphaZeroDrawsNothing) {
    Image& panel = Panel("Panel", {400, 400}, {1, 1, 0, 1});
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    image.Draw(w.Scene());
    const Box half = Drawn();
    EXPECT_EQ(half.W(), 50);
    EXPECT_EQ(half.H(), 50);
    EXPECT_EQ(half.left, 110);
    EXPECT_EQ(half.top, 215);

    panel.SetColor({1, 1, 0, 0});
    image.Draw(w.Scene());
    EXPECT_TRUE(Drawn().Empty());
}

TEST_F(UiDrawingTest, CaptionsAreDrawnTintedFadedAndScaledInsideTheirRect) {
    Text& text = Caption("Tap", {800, 300}, {1, 0, 0, 1}); // 200 x 75 image pixels about the middle
    image.Draw(w.Scene());
    const Box full = Drawn();
    ASSERT_FALSE(full.Empty()) << "no font drew the caption";
    EXPECT_GT(full.W(), 30);
    EXPECT_LT(full.W(), 200);
    EXPECT_NEAR((full.left + full.right) / 2.0, 135, 3) << "centred";
    EXPECT_NEAR((full.top + full.bottom) / 2.0, 240, 8);
    const Rgba red = Brightest();
    EXPECT_GE(red.r, 250);
    EXPECT_LE(red.g, Bytes(Background).g + 2) << "tinted red: green never above the background's";

    text.GetTransform().SetLocalScale({2, 2, 1});
    image.Draw(w.Scene());
    const Box doubled = Drawn();
    EXPECT_NEAR(doubled.W(), 2 * full.W(), 4);
    EXPECT_NEAR(doubled.H(), 2 * full.H(), 4);
    EXPECT_EQ(image.Captions().Size(), 1) << "a pop stretches the one rasterised caption";

    text.GetTransform().SetLocalScale({1, 1, 1});
    text.SetAlpha(0);
    image.Draw(w.Scene());
    EXPECT_TRUE(Drawn().Empty());
}

TEST_F(UiDrawingTest, AlignmentPutsTheCaptionAtTheRectsSide) {
    Text& text = Caption("Hi", {800, 300});
    struct Case {
        TextAlignment alignment;
        int left, right; // where the ink may start and end, image pixels
    };
    // The rect spans x 35..235.
    for (const Case& c :
         std::vector<Case>{{TextAlignment::Left, 35, 120}, {TextAlignment::Right, 150, 235}}) {
        text.SetAlignment(c.alignment);
        image.Draw(w.Scene());
        const Box b = Drawn();
        ASSERT_FALSE(b.Empty());
        EXPECT_GE(b.left, c.left);
        EXPECT_LE(b.right, c.right);
        EXPECT_LE(c.alignment == TextAlignment::Left ? b.left - 35 : 235 - b.right, 6) << "hugs its side";
    }
}

TEST_F(UiDrawingTest, LongCaptionsWrapAtTheRectsWidth) {
    Text& text = Caption("shave the whole face", {400, 1000});
    text.SetFontSize(80); // 20 image pixels: every word fits the 100-pixel width
    image.Draw(w.Scene());
    const Box wrapped = Drawn();
    text.SetText("shave");
    image.Draw(w.Scene());
    const Box oneLine = Drawn();
    EXPECT_LE(wrapped.W(), 100 + 1);
    EXPECT_GE(wrapped.H(), 3 * oneLine.H()) << "four words, at least three lines";
}

// Best fit: a caption too long for its rect shrinks until one line fits, never below its smallest
// size; one that fits keeps its size.
TEST_F(UiDrawingTest, BestFitShrinksALongCaptionToOneLineInsideItsRect) {
    Text& text = Caption("2147483647", {400, 200}); // 100 x 50 image pixels
    text.SetBestFit(true);
    text.SetMinFontSize(20);
    image.Draw(w.Scene());
    const Box fitted = Drawn();
    ASSERT_FALSE(fitted.Empty());
    EXPECT_GE(fitted.left, 85);
    EXPECT_LE(fitted.right, 185);
    EXPECT_GT(fitted.W(), 80) << "as large as still fits";
    EXPECT_LT(fitted.H(), 30) << "one line, smaller than its 40 pixels";
    const int size = image.Captions().FitSize("2147483647", 40, 5, 100, 50);
    EXPECT_LT(size, 40);
    EXPECT_LE(image.Captions().Measure("2147483647", size, 0).width, 100);
    EXPECT_GT(image.Captions().Measure("2147483647", size + 1, 0).width, 100);

    text.SetText("10");
    image.Draw(w.Scene());
    const Box shortOne = Drawn();
    EXPECT_GT(shortOne.H(), fitted.H() + 5) << "a short caption keeps its size";
    EXPECT_EQ(image.Captions().FitSize("10", 40, 5, 100, 50), 40);

    // Never below the smallest size: past it the caption runs out of its rect as it would without.
    EXPECT_EQ(image.Captions().FitSize("2147483647 2147483647 2147483647", 40, 30, 100, 50), 30);
}

TEST(LineBreaking, BreaksAtNewlinesAndBeforeWordsThatWouldOverflow) {
    // Ten pixels a character.
    const auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    struct Case {
        std::string text;
        int maxWidth;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"tap to shave", 0, {"tap to shave"}},
        {"tap to shave", 60, {"tap to", "shave"}},
        {"tap to shave", 59, {"tap", "to", "shave"}},
        {"a\nb c", 1000, {"a", "b c"}},
        {"unbreakable word", 50, {"unbreakable", "word"}},
        {"two  spaces", 1000, {"two spaces"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::Sdl::BreakLines(c.text, c.maxWidth, width), c.lines)
            << c.text << " at " << c.maxWidth;
    }
}

TEST(TextRasterizer, GlyphsTheFirstFontLacksComeFromTheFallback) {
    const auto files = Platform::Sdl::DefaultFontFiles();
    ASSERT_EQ(files.size(), 2u);
    Testing::SoftwareRenderer sdl;
    TextRasterizer both(*sdl.renderer, files);
    TextRasterizer fallbackOnly(*sdl.renderer, {files[1]});
    TextRasterizer firstOnly(*sdl.renderer, {files[0]});
    ASSERT_TRUE(both.Problem().empty()) << both.Problem();

    const std::string star = "\xE2\x98\x85"; // U+2605, not in the rounded font
    const auto withBoth = both.Get(star, 40, 0, TextAlignment::Center);
    const auto fromFallback = fallbackOnly.Get(star, 40, 0, TextAlignment::Center);
    const auto fromFirst = firstOnly.Get(star, 40, 0, TextAlignment::Center);
    ASSERT_NE(withBoth.texture, nullptr);
    EXPECT_EQ(withBoth.width, fromFallback.width);
    EXPECT_NE(withBoth.width, fromFirst.width) << "the first font's missing-glyph box is not what was drawn";

    // Latin letters still come from the first font.
    EXPECT_EQ(both.Get("Tap", 40, 0, TextAlignment::Center).width,
              firstOnly.Get("Tap", 40, 0, TextAlignment::Center).width);
    EXPECT_EQ(both.Get("", 40, 0, TextAlignment::Center).texture, nullptr);
}

TEST(TextRasterizer, AMissingFontIsReportedByPathAndDrawsNothing) {
    Testing::TempDir dir{"quillmere-fonts"};
    const std::filesystem::path missing = dir.Path() / "no-such-font.ttf";
    Testing::SoftwareRenderer sdl;
    TextRasterizer none(*sdl.renderer, {missing});
    EXPECT_FALSE(none.HasFont());
    EXPECT_NE(none.Problem().find(missing.string()), std::string::npos) << none.Problem();
    EXPECT_EQ(none.Get("Tap", 40, 0, TextAlignment::Center).texture, nullptr);
}

// Sizes of any float from a file reach whole pixels only clamped or refused: a plain panel 1e30 design
// pixels wide covers the screen, a picture that large is left out with one warning, and a caption of
// that width and font size is laid out at sizes an int holds.
TEST_F(UiDrawingTest, RectsFarLargerThanTheScreenAreClampedOrLeftOut) {
    Sprite white;
    white.path = dir.Write("white.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                        R"(<rect width="10" height="10" fill="#fff"/></svg>)");
    white.pixelWidth = white.pixelHeight = 10;
    Panel("Huge", {1e30f, 1e30f}, {1, 0, 0, 1});
    Panel("Huge Picture", {1e30f, 1e30f}, {0, 0, 1, 1}).SetSprite(&white);
    // In the panel's colour: only that its sizes come through matters here.
    Caption("Hi", {1e30f, 400}, {1, 0, 0, 1}).SetFontSize(1e30f);
    w.Log().Clear();
    image.Draw(w.Scene());
    image.Draw(w.Scene());

    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{Width - 1, Height - 1}, std::pair{0, Height - 1}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(Near(image.PixelAt(x, y), {255, 0, 0, 255}));
    }
    ASSERT_EQ(w.Log().Warnings().size(), 1u);
    EXPECT_NE(w.Log().Warnings()[0].find("white.svg is not drawn at"), std::string::npos) << w.Log().Warnings()[0];
}
