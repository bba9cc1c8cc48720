#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawList.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"

#include "support/Pixels.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace Platform;
using Platform::Sdl::Rgba;
using Platform::Sdl::SceneRenderer;
using Testing::Bytes;
using Testing::Near;

namespace {

constexpr int Width = 270;
constexpr int Height = 480;
constexpr Color Background{0.2f, 0.4f, 0.6f, 1};

std::string Square(const char* fill) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)") +
           R"(<rect width="100" height="100" fill=")" + fill + R"("/></svg>)";
}

// Red on the left half, green on the right: shows which way it turned or flipped.
const char* HalfAndHalf = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                          R"(<rect width="50" height="100" fill="#ff0000"/>)"
                          R"(<rect x="50" width="50" height="100" fill="#00ff00"/></svg>)";

// A list of one picture over `background`, clipped to the whole target.
DrawList OnePicture(int width, int height, Color background, const Sprite& sprite, PixelRect rect, float degrees,
                    bool flipX, bool flipY, Color tint) {
    DrawList list;
    list.Clear(width, height, background);
    DrawCommand picture;
    picture.kind = DrawKind::Sprite;
    picture.sprite = &sprite;
    picture.rect = rect;
    picture.degrees = degrees;
    picture.flipX = flipX;
    picture.flipY = flipY;
    picture.tint = tint;
    picture.clip = list.Target();
    list.commands.push_back(picture);
    return list;
}

// The main camera at (0, 0, -10), half-height 5: 48 pixels a unit at 270 x 480.
class SceneRendererTest : public ::testing::Test {
protected:
    SceneRendererTest() {
        camera.GetTransform().SetPosition({0, 0, -10});
        camera.SetBackgroundColor(Background);
        white = Load("white.svg", Square("#ffffff"));
        red = Load("red.svg", Square("#ff0000"));
        green = Load("green.svg", Square("#00ff00"));
        halves = Load("halves.svg", HalfAndHalf);
    }

    Sprite Load(const std::string& name, const std::string& svg) {
        Sprite s;
        s.path = dir.Write(name, svg);
        s.pixelWidth = 100;
        s.pixelHeight = 100;
        return s;
    }

    SpriteRenderer& Add(const std::string& name, const Sprite& sprite, Vector3 position) {
        GameObject& o = w.Scene().CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(&sprite);
        return r;
    }

    // The image pixel under a world point.
    Rgba At(Vector3 world) const {
        const Vector3 s = camera.WorldToScreenPoint(world);
        return image.PixelAt(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(Height - s.y)));
    }

    Testing::TempDir dir{"quillmere-render"};
    Testing::TestWorld w;
    Camera& camera = w.Scene().CreateObject("Main Camera").AddComponent<Camera>();
    SceneRenderer image{Width, Height};
    Sprite white, red, green, halves;
};

TEST_F(SceneRendererTest, ClearsToTheCameraBackgroundAndGivesTheCameraItsSize) {
    image.Draw(w.Scene());
    EXPECT_EQ(camera.ScreenSize(), (Vector2{Width, Height}));
    EXPECT_TRUE(Near(image.PixelAt(0, 0), Bytes(Background)));
    EXPECT_TRUE(Near(image.PixelAt(Width - 1, Height - 1), Bytes(Background)));

    camera.SetBackgroundColor({1, 0, 0, 1});
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(image.PixelAt(Width / 2, Height / 2), {255, 0, 0, 255}));
}

TEST_F(SceneRendererTest, DrawsASpriteAtItsWorldPlaceAndSize) {
    Add("Red", red, {-1, 2});
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({-1, 2}), {255, 0, 0, 255}));
    // One unit wide: 0.4 from the centre is inside, 0.6 is not.
    EXPECT_TRUE(Near(At({-1.4f, 2.4f}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At({-1.6f, 2}), Bytes(Background)));
    EXPECT_TRUE(Near(At({-1, 1.4f}), Bytes(Background)));
    // Up in the world is up in the image.
    const Vector3 s = camera.WorldToScreenPoint({-1, 2});
    EXPECT_LT(Height - s.y, Height / 2.0f);
}

TEST_F(SceneRendererTest, ScalesByTheLossyScale) {
    GameObject& parent = w.Scene().CreateObject("Parent");
    parent.GetTransform().SetLocalScale({2, 2, 1});
    auto& sprite = Add("Red", red, {0, 0});
    sprite.GetTransform().SetParent(&parent.GetTransform());
    sprite.GetTransform().SetLocalScale({1, 0.5f, 1});
    image.Draw(w.Scene());
    // Two units wide, one high.
    EXPECT_TRUE(Near(At({0.9f, 0}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At({1.1f, 0}), Bytes(Background)));
    EXPECT_TRUE(Near(At({0, 0.4f}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At({0, 0.6f}), Bytes(Background)));
}

TEST_F(SceneRendererTest, TintsAndBlendsByColourAndAlpha) {
    Add("Blue", white, {1, 2}).SetColor({0, 0, 1, 0.5f});
    Add("Yellow", white, {-1, -2}).SetColor({1, 1, 0, 1});
    image.Draw(w.Scene());
    const float a = 128.0f / 255.0f;
    const Color blended{Background.r * (1 - a), Background.g * (1 - a), 1 * a + Background.b * (1 - a), 1};
    EXPECT_TRUE(Near(At({1, 2}), Bytes(blended)));
    EXPECT_TRUE(Near(At({-1, -2}), {255, 255, 0, 255}));
}

TEST_F(SceneRendererTest, AHigherSortingOrderDrawsOnTopAndTiesGoByCreation) {
    Add("Green", green, {-1, 0}).SetSortingOrder(5);
    Add("Red", red, {-1, 0}).SetSortingOrder(0);
    Add("First", green, {1, 0});
    Add("Second", red, {1, 0});
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({-1, 0}), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At({1, 0}), {255, 0, 0, 255}));
}

TEST_F(SceneRendererTest, SkipsDisabledRenderersAndInactiveObjects) {
    Add("Disabled", red, {-1, 0}).SetEnabled(false);
    Add("Inactive", red, {1, 0}).GetGameObject().SetActive(false);
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({-1, 0}), Bytes(Background)));
    EXPECT_TRUE(Near(At({1, 0}), Bytes(Background)));
}

TEST_F(SceneRendererTest, TurnsCounterClockwiseAndFlips) {
    auto& sprite = Add("Halves", halves, {0, 0});
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({-0.25f, 0}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At({0.25f, 0}), {0, 255, 0, 255}));

    // A quarter turn counter-clockwise brings the left half to the bottom.
    sprite.GetTransform().SetRotation(90);
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({0, -0.25f}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At({0, 0.25f}), {0, 255, 0, 255}));

    sprite.GetTransform().SetRotation(0);
    sprite.SetFlipX(true);
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({-0.25f, 0}), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At({0.25f, 0}), {255, 0, 0, 255}));

    // A negative scale mirrors too, and undoes the flip.
    sprite.GetTransform().SetLocalScale({-1, 1, 1});
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({-0.25f, 0}), {255, 0, 0, 255}));
}

TEST_F(SceneRendererTest, RasterisesOncePerSizeNeeded) {
    auto& sprite = Add("Red", red, {0, 0});
    image.Draw(w.Scene());
    image.Draw(w.Scene());
    EXPECT_EQ(image.Textures().Loads(), 1);
    sprite.GetTransform().SetLocalScale({3, 3, 1});
    image.Draw(w.Scene());
    EXPECT_EQ(image.Textures().Loads(), 2);
    EXPECT_TRUE(Near(At({1.4f, 1.4f}), {255, 0, 0, 255}));
}

TEST_F(SceneRendererTest, DrawsAThickLineWithItsColoursInterpolated) {
    GameObject& o = w.Scene().CreateObject("Line");
    o.GetTransform().SetPosition({0, -3});
    auto& line = o.AddComponent<LineRenderer>();
    line.SetPositions({{-2, 0, 0}, {2, 0, 0}});
    line.SetStartWidth(0.5f);
    line.SetEndWidth(0.5f);
    line.SetStartColor({1, 0, 0, 1});
    line.SetEndColor({0, 0, 1, 1});
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({0, -3}), {128, 0, 128, 255}, 4));
    EXPECT_TRUE(Near(At({-1, -3.15f}), {191, 0, 64, 255}, 4));
    EXPECT_TRUE(Near(At({1.9f, -2.85f}), {6, 0, 249, 255}, 4));
    EXPECT_TRUE(Near(At({0, -2.6f}), Bytes(Background)));
    EXPECT_TRUE(Near(At({2.2f, -3}), Bytes(Background)));
}

TEST_F(SceneRendererTest, LineWidthGoesFromStartToEnd) {
    auto& line = w.Scene().CreateObject("Line").AddComponent<LineRenderer>();
    line.SetUseWorldSpace(true);
    line.SetPositions({{-2, 0, 0}, {2, 0, 0}});
    line.SetStartWidth(1.0f);
    line.SetEndWidth(0.0f);
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({-1.8f, 0.4f}), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(At({1.8f, 0.4f}), Bytes(Background)));
}

TEST_F(SceneRendererTest, DrawsATrailBehindAMovingObject) {
    GameObject& o = w.Scene().CreateObject("Mover");
    auto& trail = o.AddComponent<TrailRenderer>();
    trail.SetStartWidth(0.4f);
    trail.SetEndWidth(0.4f);
    trail.SetStartColor({0, 1, 0, 1});
    trail.SetEndColor({0, 1, 0, 1});
    for (int i = 0; i <= 10; ++i) {
        o.GetTransform().SetPosition({-2 + 0.4f * static_cast<float>(i), 1});
        w.Step();
    }
    ASSERT_GE(trail.PositionCount(), 2);
    image.Draw(w.Scene());
    EXPECT_TRUE(Near(At({0, 1}), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At({-1.5f, 1.1f}), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At({0, 1.5f}), Bytes(Background)));
}

TEST_F(SceneRendererTest, SavesAPngThatDecodesBack) {
    Add("Red", red, {0, 0});
    image.Draw(w.Scene());
    const auto file = dir.Path() / "tiny.png";
    const auto saved = image.SavePng(file.string());
    ASSERT_TRUE(saved.Ok()) << saved.Error();
    SDL_Surface* back = IMG_Load(file.string().c_str());
    ASSERT_NE(back, nullptr) << IMG_GetError();
    EXPECT_EQ(back->w, Width);
    EXPECT_EQ(back->h, Height);
    SDL_FreeSurface(back);
    const auto refused = image.SavePng((dir.Path() / "no-such-folder" / "x.png").string());
    ASSERT_FALSE(refused.Ok());
    EXPECT_FALSE(refused.Error().empty());
}

} // namespace

namespace {

int LinesHolding(const LogCapture& log, const std::string& piece) {
    int n = 0;
    for (const auto& line : log.Lines()) {
        n += line.text.find(piece) != std::string::npos ? 1 : 0;
    }
    return n;
}

// An SVG's own size may be any float its file writes; drawn at that size it would be a sprite no screen
// shows, at a pixel size beyond an int.
TEST_F(SceneRendererTest, AnSvgTooLargeToDrawIsLeftOutAndToldOnce) {
    Sprite huge;
    huge.path = dir.Write("huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e30" height="100">)"
                                      R"(<rect width="100" height="100" fill="#ff0000"/></svg>)");
    // The asset check refuses such a file; a sprite made by hand still reaches the renderer.
    ASSERT_FALSE(ReadSpriteSize(huge.path).Ok());
    huge.pixelWidth = 1e30f;
    huge.pixelHeight = 100;
    Add("Huge", huge, {0, 0});
    Add("Huge Too", huge, {0, -2}).GetTransform().SetLocalScale({2, 2, 1});
    Add("Green", green, {1, 2});
    w.Log().Clear();
    for (int frame = 0; frame < 3; ++frame) {
        image.Draw(w.Scene());
    }

    EXPECT_TRUE(Near(At({1, 2}), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At({-2, 0}), Bytes(Background)));
    EXPECT_EQ(LinesHolding(w.Log(), "huge.svg is not drawn at"), 1);
    EXPECT_EQ(w.Log().Lines().size(), 1u);
}

// A picture that cannot be decoded (gone since the scene was checked, or broken) is one problem of one
// file, however many objects draw it at however many sizes.
TEST_F(SceneRendererTest, AMissingArtFileIsToldOnceWhateverDrawsIt) {
    Sprite gone = Load("gone.svg", Square("#ff0000"));
    std::filesystem::remove(gone.path);
    for (int i = 0; i < 3; ++i) {
        Add("Gone " + std::to_string(i), gone, {static_cast<float>(i) - 1, 0})
            .GetTransform()
            .SetLocalScale({1 + static_cast<float>(i), 1, 1});
    }
    Add("Green", green, {1, 2});
    w.Log().Clear();
    for (int frame = 0; frame < 3; ++frame) {
        image.Draw(w.Scene());
    }

    EXPECT_TRUE(Near(At({1, 2}), {0, 255, 0, 255}));
    EXPECT_EQ(LinesHolding(w.Log(), "gone.svg"), 1);
    EXPECT_EQ(w.Log().Lines().size(), 1u);
    // Tried once, then known broken.
    EXPECT_EQ(image.Textures().Loads(), 2);
}

} // namespace

namespace {

// The rasteriser on its own, from a list made by hand: each command only inside its clip, in order.
TEST(SceneRendererList, CommandsDrawInOrderOnlyInsideTheirClipWithTheirTint) {
    SceneRenderer image{40, 20};
    DrawList list;
    list.Clear(40, 20, {0, 0, 1, 1});
    DrawCommand red;
    red.kind = DrawKind::FilledRect;
    red.rect = {0, 0, 40, 20};
    red.tint = {1, 0, 0, 1};
    red.clip = {10, 5, 10, 10}; // only x 10..19, y 5..14
    list.commands.push_back(red);
    DrawCommand halfGreen = red;
    halfGreen.tint = {0, 1, 0, 0.5f};
    halfGreen.clip = {15, 0, 25, 20}; // x 15..39, over the red where they meet
    list.commands.push_back(halfGreen);
    image.Rasterise(list, nullptr);

    struct Row {
        int x, y;
        Rgba want;
        const char* what;
    };
    const Row rows[] = {
        {2, 2, {0, 0, 255, 255}, "outside both clips: the background"},
        {12, 10, {255, 0, 0, 255}, "inside the red's clip only"},
        {12, 2, {0, 0, 255, 255}, "above the red's clip"},
        {17, 10, {128, 128, 0, 255}, "half green over red"},
        {30, 10, {0, 128, 128, 255}, "half green over the background"},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(Near(image.PixelAt(row.x, row.y), row.want)) << row.what;
    }
}

} // namespace

namespace {

// A picture made for the size it is drawn at lands on whole pixels, texel for texel; any other is
// stretched over its rect as it stands.
TEST(SceneRendererPlacement, APictureMadeForItsSizeGoesOnWholePixelsCentredOnItsRect) {
    struct Row {
        PixelRect rect;
        int w, h;
        PixelRect want;
        const char* what;
    };
    const Row rows[] = {
        {{10.4f, 20.2f, 518.4f, 47.6f}, 519, 48, {10, 20, 519, 48}, "sides rounded up: centred, on whole pixels"},
        {{-83.7f, -147.2f, 705.4f, 1253.3f}, 706, 1254, {-84, -148, 706, 1254}, "off the target's top-left"},
        {{5, 5, 19.2f, 48}, 19, 48, {5, 5, 19, 48}, "a side fitted a little short"},
        {{2.5f, 3.5f, 10, 10}, 10, 10, {3, 4, 10, 10}, "halves round up"},
        {{10.4f, 20.2f, 518.4f, 47.6f}, 260, 24, {10.4f, 20.2f, 518.4f, 47.6f}, "a stand-in of half the size"},
        {{10, 10, 40, 40}, 42, 40, {10, 10, 40, 40}, "two texels wider: stretched"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SceneRenderer::Placed(row.rect, row.w, row.h), row.want) << row.what;
    }
}

// Pictures drawn from a stand-in of another size, as the window does while the worker makes theirs:
// the software renderer stretches them its own cheaper way, which must give the same picture.
TEST(SceneRendererStandIns, StretchedPicturesShowTheRightPartsInsideTheirClip) {
    Testing::TempDir dir{"quillmere-stand-ins"};
    Sprite opaque;
    opaque.path = dir.Write("halves.svg", HalfAndHalf);
    // Red on the left, see-through on the right: blended.
    Sprite leftOnly;
    leftOnly.path = dir.Write("left.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                          R"(<rect width="50" height="100" fill="#ff0000"/></svg>)");
    SceneRenderer::Options options;
    options.textures.immediate = false;
    options.textures.firstPixels = 20 * 20; // the first of each is a stand-in of at most 20 x 20
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    struct Case {
        const Sprite* sprite;
        Color tint;
        PixelRect clip;
        Rgba left, right;
        const char* what;
    };
    const Case cases[] = {
        {&opaque, Color::White(), {0, 0, 120, 120}, red, green, "opaque: copied"},
        {&leftOnly, Color::White(), {0, 0, 120, 120}, red, blue, "see-through: blended"},
        {&leftOnly, {1, 1, 1, 0.5f}, {0, 0, 120, 120}, {128, 0, 128, 255}, blue, "faded"},
        {&opaque, Color::White(), {0, 0, 50, 120}, red, blue, "clipped on the left part"},
    };
    for (const Case& c : cases) {
        SceneRenderer image{120, 120, options};
        DrawList list;
        list.Clear(120, 120, {0, 0, 1, 1});
        DrawCommand picture;
        picture.kind = DrawKind::Sprite;
        picture.sprite = c.sprite;
        picture.tint = c.tint;
        // 200 wide from x = -50: the picture's middle is at x = 50, most of its right half off the image.
        picture.rect = {-50, 10, 200, 100};
        picture.clip = c.clip;
        list.commands.push_back(picture);
        image.Rasterise(list, nullptr);
        ASSERT_LE(image.Textures().Bytes(), 20 * 20 * 4) << c.what << ": drawn from a stand-in";
        EXPECT_TRUE(Near(image.PixelAt(10, 60), c.left)) << c.what << ", left of the middle";
        EXPECT_TRUE(Near(image.PixelAt(40, 60), c.left)) << c.what << ", just left of the middle";
        EXPECT_TRUE(Near(image.PixelAt(60, 60), c.right)) << c.what << ", just right of the middle";
        EXPECT_TRUE(Near(image.PixelAt(119, 100), c.right)) << c.what << ", at the image's right edge";
        EXPECT_TRUE(Near(image.PixelAt(60, 5), blue)) << c.what << ", above the rect";
        EXPECT_TRUE(Near(image.PixelAt(60, 115), blue)) << c.what << ", below the rect";
    }
}

// A picture made in bands draws as the same picture made whole, however it is drawn: no row lost or
// doubled where bands meet, none out of place when it is stretched, tinted, turned or flipped.
TEST(SceneRendererBands, APictureInBandsDrawsAsTheSamePictureWhole) {
    Testing::TempDir dir{"quillmere-bands"};
    // Rows that all differ (a gradient down each half) and halves that differ: a band out of place or
    // upside down, or a row between bands left out, shows.
    const auto gradients = [](const char* leftOpacity) {
        return std::string(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><defs>)svg"
                           R"svg(<linearGradient id="a" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="100"><stop offset="0" stop-color="#f00"/>)svg"
                           R"svg(<stop offset="1" stop-color="#00f"/></linearGradient>)svg"
                           R"svg(<linearGradient id="b" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="100"><stop offset="0" stop-color="#0f0"/>)svg"
                           R"svg(<stop offset="1" stop-color="#ff0"/></linearGradient></defs>)svg"
                           R"svg(<rect width="50" height="100" fill="url(#a)" fill-opacity=")svg") +
               leftOpacity + R"svg("/><rect x="50" width="50" height="100" fill="url(#b)"/></svg>)svg";
    };
    Sprite opaque;
    opaque.path = dir.Write("opaque.svg", gradients("1"));
    Sprite seeThrough; // blended: its left half lets the background through
    seeThrough.path = dir.Write("see-through.svg", gradients("0.6"));
    struct Case {
        const Sprite* sprite;
        PixelRect made, drawn; // the size made first, then the rect drawn from it
        float degrees;
        bool flipX, flipY;
        Color tint;
        const char* what;
        int allowedOff = 0; // pixels that may differ
    };
    const Case cases[] = {
        {&opaque, {10, 10, 100, 100}, {10, 10, 100, 100}, 0, false, false, Color::White(), "at its own size"},
        {&opaque, {10, 10, 100, 100}, {-30, -20, 170, 150}, 0, false, false, Color::White(), "stretched, opaque"},
        {&opaque, {10, 10, 100, 100}, {15, 12, 90, 96}, 0, false, false, Color::White(), "shrunk"},
        {&seeThrough, {10, 10, 100, 100}, {-30, -20, 170, 150}, 0, false, false, Color::White(), "stretched, blended"},
        {&opaque, {10, 10, 100, 100}, {10, 10, 100, 100}, 0, false, false, {1, 0.5f, 1, 0.8f}, "tinted"},
        {&opaque, {10, 10, 100, 100}, {10, 10, 100, 100}, 0, false, true, Color::White(), "upside down"},
        {&seeThrough, {10, 10, 100, 100}, {10, 10, 100, 100}, 0, true, true, Color::White(), "flipped both ways"},
        {&opaque, {-20, -20, 160, 160}, {-20, -20, 160, 160}, 90, false, true, Color::White(),
         "turned and flipped, larger than the target"},
        // Turned band by band, a pixel where two bands meet may be left out.
        {&opaque, {10, 10, 100, 100}, {10, 10, 100, 100}, 30, false, false, Color::White(), "turned", 10},
        {&opaque, {-20, -20, 160, 160}, {-20, -20, 160, 160}, 30, false, false, Color::White(),
         "turned a little, larger than the target", 10},
        {&seeThrough, {-20, -20, 160, 160}, {-25, -22, 170, 165}, 17, true, false, Color::White(),
         "turned and flipped, stretched, larger than the target", 10},
    };
    for (const Case& c : cases) {
        const auto draw = [&](int64_t bandBytes) {
            SceneRenderer::Options options;
            options.textures.immediate = false;
            options.textures.firstPixels = 200 * 200; // made at once, at the size drawn first
            options.textures.bandBytes = bandBytes;
            options.ownDrawing = false; // bands are textures: SDL's own drawing, band by band
            auto image = std::make_unique<SceneRenderer>(120, 120, options);
            for (const PixelRect& rect : {c.made, c.drawn}) {
                image->Rasterise(OnePicture(120, 120, {0, 0, 0, 1}, *c.sprite, rect, c.degrees, c.flipX, c.flipY, c.tint),
                                 nullptr);
            }
            return image;
        };
        const auto whole = draw(0);
        const auto banded = draw(int64_t{160} * 7 * 4); // seven rows of the largest a band
        ASSERT_GE(banded->Textures().BandCount(), 8) << c.what;
        ASSERT_EQ(whole->Textures().BandCount(), 1) << c.what;
        int off = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 120; ++x) {
                // Stretched, a row may come from the next texel over: a step of the gradient.
                if (!Near(banded->PixelAt(x, y), whole->PixelAt(x, y), 8) && ++off > c.allowedOff &&
                    off <= c.allowedOff + 3) {
                    ADD_FAILURE() << c.what << " at " << x << ", " << y << ": "
                                  << Near(banded->PixelAt(x, y), whole->PixelAt(x, y), 8).message();
                }
            }
        }
        EXPECT_LE(off, c.allowedOff) << c.what;
    }
}

// Our own pass for turned and flipped pictures draws what SDL's own turning draws: the same place,
// way round and colours, edges aside.
TEST(SceneRendererOwnPass, ATurnedOrFlippedPictureLooksAsSdlDrawsIt) {
    Testing::TempDir dir{"quillmere-own-pass"};
    Sprite picture;
    // Halves of different colours with a see-through corner: a wrong way round, a wrong flip or a wrong
    // blend shows.
    picture.path = dir.Write("picture.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="90">)"
                                            R"(<rect width="30" height="90" fill="#ff0000"/>)"
                                            R"(<rect x="30" width="30" height="90" fill="#00ff00"/>)"
                                            R"(<rect width="30" height="30" fill="#ffffff" fill-opacity="0.4"/></svg>)");
    struct Case {
        PixelRect rect;
        float degrees;
        bool flipX, flipY;
        Color tint;
        const char* what;
    };
    const Case cases[] = {
        {{30, 20, 60, 90}, 30, false, false, Color::White(), "turned"},
        {{30, 20, 60, 90}, -120, false, false, {0.4f, 0.8f, 1, 0.7f}, "turned back, tinted and faded"},
        {{30, 20, 60, 90}, 0, true, false, Color::White(), "flipped"},
        {{30, 20, 60, 90}, 0, false, true, {1, 0.5f, 0.5f, 1}, "upside down, tinted"},
        {{-20, 40, 90, 135}, 75, true, false, Color::White(), "stretched, turned and flipped, partly off"},
        {{50, 30, 40, 50}, 200, false, false, Color::White(), "shrunk and turned"},
    };
    for (const Case& c : cases) {
        const auto draw = [&](bool own) {
            SceneRenderer::Options options;
            options.ownDrawing = own;
            auto image = std::make_unique<SceneRenderer>(120, 160, options);
            const DrawList list =
                OnePicture(120, 160, {0.2f, 0.3f, 0.9f, 1}, picture, c.rect, c.degrees, c.flipX, c.flipY, c.tint);
            // Twice: the second draw is from the texels made ready.
            image->Rasterise(list, nullptr);
            image->Rasterise(list, nullptr);
            return image;
        };
        const auto theirs = draw(false);
        const auto ours = draw(true);
        int close = 0;
        int far = 0;
        int changed = 0;
        const Rgba background = theirs->PixelAt(0, 0);
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 120; ++x) {
                close += Near(ours->PixelAt(x, y), theirs->PixelAt(x, y), 6) ? 1 : 0;
                far += Near(ours->PixelAt(x, y), theirs->PixelAt(x, y), 64) ? 0 : 1;
                changed += ours->PixelAt(x, y) == background ? 0 : 1;
            }
        }
        // Edges fall on other pixels: SDL turns about a centre on whole pixels.
        EXPECT_GE(close, 120 * 160 * 97 / 100) << c.what;
        EXPECT_LE(far, 120 * 160 * 3 / 100) << c.what;
        EXPECT_GT(changed, 500) << c.what << ": drawn at all";
    }
}

// Captions too: tinted, faded and scaled by an animation, our pass draws what SDL draws; a clip cuts
// what ours draws and moves nothing (SDL's own clipping of a scaled copy shifts what is left by a
// pixel or two, so that is checked against ours unclipped).
TEST(SceneRendererOwnPass, ACaptionLooksAsSdlDrawsItAndAClipOnlyCutsIt) {
    const PixelRect whole{0, 0, 200, 120};
    const auto draw = [&](bool own, Color tint, Vector2 scale, PixelRect clip) {
        SceneRenderer::Options options;
        options.ownDrawing = own;
        auto image = std::make_unique<SceneRenderer>(200, 120, options);
        DrawList list;
        list.Clear(200, 120, {0.2f, 0.5f, 0.3f, 1});
        list.texts.push_back("Game over");
        DrawCommand caption;
        caption.kind = DrawKind::Text;
        // One line, inside the target at every scale.
        caption.rect = {10, 30, 180, 60};
        caption.fontPixels = 28;
        caption.alignment = TextAlignment::Center;
        caption.textScale = scale;
        caption.tint = tint;
        caption.clip = clip;
        list.commands.push_back(caption);
        image->Rasterise(list, nullptr);
        return image;
    };
    struct Case {
        Color tint;
        Vector2 scale;
        const char* what;
    };
    const Case cases[] = {
        {{0.17f, 0.12f, 0.25f, 1}, {1, 1}, "tinted"},
        {{1, 1, 1, 0.4f}, {1, 1}, "faded"},
        {{1, 0.8f, 0.2f, 0.9f}, {1.45f, 1.45f}, "scaled up"},
        {{1, 1, 1, 1}, {0.7f, 0.7f}, "shrunk"},
    };
    for (const Case& c : cases) {
        const auto theirs = draw(false, c.tint, c.scale, whole);
        const auto ours = draw(true, c.tint, c.scale, whole);
        if (!ours->Captions().HasFont()) {
            GTEST_SKIP() << "no font to draw with";
        }
        int close = 0;
        int changed = 0;
        // How far from the background, summed: the ink of the glyphs.
        int64_t ourInk = 0;
        int64_t theirInk = 0;
        const Rgba background = theirs->PixelAt(0, 0);
        const auto ink = [&](Rgba p) {
            return std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b);
        };
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 200; ++x) {
                close += Near(ours->PixelAt(x, y), theirs->PixelAt(x, y), 6) ? 1 : 0;
                ourInk += ink(ours->PixelAt(x, y));
                theirInk += ink(theirs->PixelAt(x, y));
                changed += ours->PixelAt(x, y) == background ? 0 : 1;
            }
        }
        // Scaled, SDL puts the rect on whole pixels first, so glyph edges sample other texels: the
        // same ink in the same place, if not the same pixels at every edge.
        EXPECT_GE(close, 200 * 120 * (c.scale.x == 1 ? 97 : 90) / 100) << c.what;
        EXPECT_NEAR(static_cast<double>(ourInk), static_cast<double>(theirInk), 0.03 * static_cast<double>(theirInk))
            << c.what;
        EXPECT_GT(changed, 300) << c.what << ": drawn at all";
    }

    const PixelRect clip{30, 20, 90, 60};
    const auto unclipped = draw(true, Color::White(), {0.7f, 0.7f}, whole);
    const auto clipped = draw(true, Color::White(), {0.7f, 0.7f}, clip);
    const Rgba background = unclipped->PixelAt(0, 0);
    int differ = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool in = x >= 30 && x < 120 && y >= 20 && y < 80;
            differ += clipped->PixelAt(x, y) == (in ? unclipped->PixelAt(x, y) : background) ? 0 : 1;
        }
    }
    EXPECT_EQ(differ, 0) << "pixels other than the unclipped caption's inside the clip, or the background outside";
}

// A backdrop fitted into a size of another shape has a partly covered last column: off the target it
// is copied like an opaque one (and nothing is cleared under it), on the target it still blends there.
TEST(SceneRendererOpaque, APartlyCoveredEdgeBlendsOnlyWhereItShows) {
    Testing::TempDir dir{"quillmere-opaque-edge"};
    Sprite tall;
    // 90 x 160 into 57 x 100: the drawing is 56.25 wide, its last column a quarter covered.
    tall.path = dir.Write("tall.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="160">)"
                                      R"(<rect width="90" height="160" fill="#ff0000"/></svg>)");
    const Rgba red{255, 0, 0, 255};
    struct Case {
        int targetWidth;
        float x;
        bool copied;
        const char* what;
    };
    const Case cases[] = {
        {50, -5, true, "the partly covered column off the target's right"},
        {60, 0, false, "the partly covered column on the target"},
    };
    // Which way a picture goes is decided for both ways of drawing; SDL's texture tells which.
    for (const bool own : {false, true}) {
        for (const Case& c : cases) {
            SceneRenderer::Options options;
            options.ownDrawing = own;
            SceneRenderer image{c.targetWidth, 100, options};
            DrawList list;
            list.Clear(c.targetWidth, 100, {0, 0, 1, 1});
            DrawCommand picture;
            picture.kind = DrawKind::Sprite;
            picture.sprite = &tall;
            picture.rect = {c.x, 0, 56.25f, 100};
            picture.clip = list.Target();
            list.commands.push_back(picture);
            image.Rasterise(list, nullptr);
            const auto* held = image.Textures().Held(tall.path, 57, 100);
            ASSERT_NE(held, nullptr) << c.what;
            EXPECT_EQ(held->opaque, (Platform::Sdl::SvgTextureCache::Box{0, 0, 56, 100})) << c.what;
            if (!own) {
                SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
                SDL_GetTextureBlendMode(held->bands.front().texture, &mode);
                EXPECT_EQ(mode, c.copied ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND) << c.what;
            } else {
                EXPECT_TRUE(held->bands.empty() && held->pixels != nullptr) << c.what << ": texels, no textures";
            }
            EXPECT_TRUE(Near(image.PixelAt(20, 50), red)) << c.what;
            if (!c.copied) {
                // A quarter red over the blue background, not the edge texel's colour copied as it is.
                const Rgba edge = image.PixelAt(56, 50);
                EXPECT_GT(edge.b, 100) << c.what;
                EXPECT_LT(edge.r, 160) << c.what;
            }
        }
    }
}

// A translucent fill blends every pixel of its rect once, none outside it or its clip.
TEST(SceneRendererList, ATranslucentFillBlendsEachPixelOfItsRectOnce) {
    SceneRenderer image{600, 300};
    DrawList list;
    list.Clear(600, 300, {0, 0, 1, 1});
    DrawCommand fill;
    fill.kind = DrawKind::FilledRect;
    fill.rect = {10.6f, 20.2f, 580, 270};
    fill.tint = {1, 0, 0, 0.5f};
    fill.clip = {0, 0, 550, 300};
    list.commands.push_back(fill);
    // Again, another colour, over the first.
    DrawCommand second = fill;
    second.rect = {0, 0, 5, 5};
    second.tint = {0, 1, 0, 0.5f};
    list.commands.push_back(second);
    image.Rasterise(list, nullptr);
    const Rgba half{128, 0, 128, 255};
    const Rgba blue{0, 0, 255, 255};
    struct Row {
        int x, y;
        Rgba want;
    };
    const Row rows[] = {
        {10, 100, half},  {9, 100, blue},   {265, 100, half}, {266, 100, half}, {267, 100, half},
        {521, 100, half}, {522, 100, half}, {549, 100, half}, {550, 100, blue}, {300, 19, blue},
        {300, 20, half},  {300, 275, half}, {300, 276, half}, {300, 289, half}, {300, 290, blue},
        {2, 2, {0, 128, 128, 255}},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(Near(image.PixelAt(row.x, row.y), row.want)) << row.x << ", " << row.y;
    }
}

// The clear is left out only under an opaque picture that covers the whole target.
TEST(SceneRendererList, TheBackgroundShowsWhereverNoOpaqueBackdropCovers) {
    Testing::TempDir dir{"quillmere-backdrop"};
    Sprite backdrop;
    backdrop.path = dir.Write("red.svg", Square("#ff0000"));
    SceneRenderer image{100, 100};
    const Rgba red{255, 0, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    struct Case {
        PixelRect rect;
        Color tint;
        Rgba corner;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, Color::White(), red, "covering"},
        {{1, 1, 99, 99}, Color::White(), blue, "a pixel short at the top-left"},
        {{0, 0, 100, 100}, {1, 1, 1, 0.5f}, {128, 0, 128, 255}, "faded: the background shows through"},
        {{-10, -10, 120, 120}, Color::White(), red, "larger than the target"},
    };
    for (const Case& c : cases) {
        // A frame of something else first: whatever is not drawn over would still show it.
        DrawList green;
        green.Clear(100, 100, {0, 1, 0, 1});
        image.Rasterise(green, nullptr);
        DrawList list;
        list.Clear(100, 100, {0, 0, 1, 1});
        DrawCommand picture;
        picture.kind = DrawKind::Sprite;
        picture.sprite = &backdrop;
        picture.tint = c.tint;
        picture.rect = c.rect;
        picture.clip = list.Target();
        list.commands.push_back(picture);
        image.Rasterise(list, nullptr);
        EXPECT_TRUE(Near(image.PixelAt(0, 0), c.corner)) << c.what;
        EXPECT_TRUE(Near(image.PixelAt(50, 50), c.corner == blue ? red : c.corner)) << c.what;
    }
}


// As a screen plays: a picture the scene names but does not show yet gets its stand-in from the
// worker, so the frame that first shows it rasterises nothing.
TEST(SceneRendererAhead, APictureTheSceneNamesIsMadeAheadOfItsFirstDraw) {
    Testing::TempDir dir{"quillmere-ahead"};
    dir.Write("project.json", R"({"scenes": ["scenes/Main.json"]})");
    dir.Write("art/seen.svg", Square("#ff0000"));
    dir.Write("art/later.svg", Square("#00ff00"));
    dir.Write("scenes/Main.json", R"({"objects": [
        {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "Seen", "position": [-2, 0, 0], "components": [{"type": "SpriteRenderer", "_sprite": "art/seen.svg"}]},
        {"name": "Later", "active": false, "position": [2, 0, 0],
         "components": [{"type": "SpriteRenderer", "_sprite": "art/later.svg"}]}]})");
    Testing::TestWorld::Options o;
    o.assets = dir.Path();
    Testing::TestWorld world{o};
    world.LoadScene(0);
    SceneRenderer::Options options;
    options.textures.immediate = false;
    SceneRenderer screen{Width, Height, options};
    screen.Draw(world.Scene());
    EXPECT_EQ(screen.Textures().Loads(), 1) << "the picture shown, small, in its first frame";
    screen.WaitForBackground();
    screen.Draw(world.Scene()); // takes in what the worker made
    EXPECT_EQ(screen.Textures().Preparing(), 0);

    world.Scene().Find("Later")->SetActive(true);
    const int loads = screen.Textures().Loads();
    screen.Draw(world.Scene());
    EXPECT_EQ(screen.Textures().Loads(), loads) << "nothing rasterised in the frame that first shows it";
    const Camera* camera = Camera::Main(world.Scene());
    ASSERT_NE(camera, nullptr);
    const Vector3 at = camera->WorldToScreenPoint({2, 0, 0});
    EXPECT_TRUE(Near(screen.PixelAt(static_cast<int>(at.x), static_cast<int>(Height - at.y)), {0, 255, 0, 255}));
}

} // namespace

namespace {

// The whole list our way and SDL's way: pictures at their size, stretched, tinted, turned and
// clipped, a strip of coloured corners, fills opaque and translucent, a caption; the same picture
// but where edges fall (SDL rounds rects and blends dividing by 256).
TEST(SceneRendererOwnDrawing, DrawsTheListAsSdlsSoftwareRendererDoes) {
    Testing::TempDir dir{"quillmere-own-drawing"};
    Sprite picture;
    picture.path = dir.Write("picture.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40">)"
                                            R"(<rect width="30" height="40" fill="#ff8000"/>)"
                                            R"(<circle cx="42" cy="20" r="16" fill="#2040ff" fill-opacity="0.7"/></svg>)");
    const auto draw = [&](bool own) {
        SceneRenderer::Options options;
        options.ownDrawing = own;
        auto image = std::make_unique<SceneRenderer>(200, 160, options);
        DrawList list;
        list.Clear(200, 160, {0.1f, 0.2f, 0.3f, 1});
        const PixelRect whole = list.Target();
        const auto add = [&](PixelRect rect, float degrees, Color tint, PixelRect clip) {
            DrawCommand c;
            c.kind = DrawKind::Sprite;
            c.sprite = &picture;
            c.rect = rect;
            c.degrees = degrees;
            c.tint = tint;
            c.clip = clip;
            list.commands.push_back(c);
        };
        add({4, 4, 60, 40}, 0, Color::White(), whole);
        add({70.4f, 2.2f, 60, 40}, 0, {1, 0.5f, 0.5f, 0.6f}, whole);
        add({-20, 60, 130, 70}, 0, Color::White(), {0, 50, 80, 60}); // stretched from the first size, clipped
        add({130, 60, 60, 40}, 25, {0.5f, 1, 1, 1}, whole);
        DrawCommand fill;
        fill.kind = DrawKind::FilledRect;
        fill.rect = {10.5f, 120.3f, 90, 30};
        fill.tint = {0.9f, 0.9f, 0.1f, 1};
        fill.clip = whole;
        list.commands.push_back(fill);
        fill.rect = {40, 20, 120, 110};
        fill.tint = {0, 0, 0, 0.35f};
        list.commands.push_back(fill);
        DrawCommand strip;
        strip.kind = DrawKind::Strip;
        strip.first = 0;
        strip.count = 6;
        strip.clip = whole;
        strip.rect = {100, 100, 95, 55};
        list.vertices = {{{100, 100}, {1, 0, 0, 1}},    {{195, 110}, {0, 1, 0, 0.5f}}, {{110, 155}, {0, 0, 1, 1}},
                         {{195, 110}, {0, 1, 0, 0.5f}}, {{190, 150}, {1, 1, 1, 0.8f}}, {{110, 155}, {0, 0, 1, 1}}};
        list.commands.push_back(strip);
        list.texts.push_back("Level 2");
        DrawCommand caption;
        caption.kind = DrawKind::Text;
        caption.rect = {20, 125, 160, 30};
        caption.fontPixels = 24;
        caption.alignment = TextAlignment::Center;
        caption.tint = {1, 1, 1, 0.9f};
        caption.clip = whole;
        list.commands.push_back(caption);
        image->Rasterise(list, nullptr);
        image->Rasterise(list, nullptr); // the second from texels made ready
        return image;
    };
    const auto theirs = draw(false);
    const auto ours = draw(true);
    EXPECT_EQ(theirs->DriverName(), "software");
    int close = 0;
    int far = 0;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 200; ++x) {
            close += Near(ours->PixelAt(x, y), theirs->PixelAt(x, y), 6) ? 1 : 0;
            far += Near(ours->PixelAt(x, y), theirs->PixelAt(x, y), 64) ? 0 : 1;
        }
    }
    EXPECT_GE(close, 200 * 160 * 97 / 100) << "pixels within 6 levels";
    EXPECT_LE(far, 200 * 160 * 2 / 100) << "pixels more than 64 levels apart";
    // The picture itself, where no edge is near: its orange half, faded over the background.
    EXPECT_TRUE(Near(ours->PixelAt(15, 20), {255, 128, 0, 255}));
    EXPECT_TRUE(Near(ours->PixelAt(20, 140), {230, 230, 26, 255}, 2)) << "the opaque fill";
}

// In software, a picture is its texels: nothing is made into textures, and a finished size from the
// worker is taken in whole, however large.
TEST(SceneRendererOwnDrawing, KeepsPicturesAsTexelsAndTakesTheWorkersWhole) {
    Testing::TempDir dir{"quillmere-own-texels"};
    Sprite picture;
    picture.path = dir.Write("picture.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                            R"(<rect width="10" height="10" fill="#00ff00"/></svg>)");
    SceneRenderer::Options options = SceneRenderer::Live(200, 200);
    options.textures.bandBytes = 1024; // bands of a few rows, were they textures
    SceneRenderer image{200, 200, options};
    const DrawList list = OnePicture(200, 200, {0, 0, 0, 1}, picture, {0, 0, 200, 200}, 0, false, false, Color::White());
    image.Rasterise(list, nullptr); // a stand-in, stretched
    image.WaitForBackground();
    image.Rasterise(list, nullptr); // takes the size made
    image.Rasterise(list, nullptr);
    const auto* held = image.Textures().Held(picture.path, 200, 200);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->bands.empty());
    ASSERT_NE(held->pixels, nullptr);
    EXPECT_EQ(held->pixels->w, 200);
    EXPECT_EQ(image.Textures().BandCount(), 0);
    EXPECT_TRUE(Near(image.PixelAt(199, 199), {0, 255, 0, 255}));
}

} // namespace
