#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/cameras/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawList.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "support/Pixels.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;
using Platform::Sdl::Rgba;
using Platform::Sdl::SceneRenderer;

namespace {

constexpr int Width = 270;
constexpr int Height = 480;

// A hidden window of SDL's offscreen video driver and the best renderer it gives: an accelerated one
// where the system has one (Mesa's through EGL), else SDL's software driver drawing into the window.
class HiddenWindow {
public:
    HiddenWindow() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            problem = std::string("no video: ") + SDL_GetError();
            return;
        }
        _video = true;
        window = SDL_CreateWindow("test", 0, 0, Width, Height, SDL_WINDOW_HIDDEN);
        if (window == nullptr) {
            problem = std::string("no window: ") + SDL_GetError();
            return;
        }
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer == nullptr) {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (renderer == nullptr) {
            problem = std::string("no renderer: ") + SDL_GetError();
        }
    }
    ~HiddenWindow() {
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (_video) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string problem;

private:
    bool _video = false;
};

// Everything the game draws: turned, tinted, flipped and stretched pictures, a strip, panels with and
// without a picture, and a caption.
TEST(WindowRenderer, DrawsTheSamePictureAsTheSoftwareImage) {
    Testing::TempDir dir{"quillmere-window"};
    Testing::TestWorld w;
    Camera& camera = w.Scene().CreateObject("Main Camera").AddComponent<Camera>();
    camera.GetTransform().SetPosition({0, 0, -10});
    camera.SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
    Sprite halves;
    halves.path = dir.Write("halves.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                          R"(<rect width="50" height="100" fill="#ff0000"/>)"
                                          R"(<circle cx="75" cy="50" r="25" fill="#00ff00"/></svg>)");
    halves.pixelWidth = halves.pixelHeight = 100;
    struct Placed {
        Vector3 at;
        float degrees;
        Vector3 scale;
        Color tint;
        bool flip;
    };
    const Placed placed[] = {
        {{-1, 3}, 0, {1, 1, 1}, Color::White(), false},
        {{1, 3}, 30, {1.5f, 1, 1}, {1, 1, 1, 0.5f}, false},
        {{-1, 1}, 0, {1, 1, 1}, {0.5f, 0.5f, 1, 1}, true},
        {{1, 1}, -75, {0.7f, 0.7f, 1}, Color::White(), true},
        {{0, -1}, 180, {2, 2, 1}, {1, 1, 1, 0.8f}, false},
    };
    for (const Placed& p : placed) {
        GameObject& o = w.Scene().CreateObject("Sprite");
        o.GetTransform().SetPositionAndRotation(p.at, p.degrees);
        o.GetTransform().SetLocalScale(p.scale);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(&halves);
        r.SetColor(p.tint);
        r.SetFlipX(p.flip);
    }
    auto& line = w.Scene().CreateObject("Line").AddComponent<LineRenderer>();
    line.SetUseWorldSpace(true);
    line.SetPositions({{-2, -3, 0}, {0, -4, 0}, {2, -3, 0}});
    line.SetStartWidth(0.3f);
    line.SetEndWidth(0.1f);
    line.SetStartColor({1, 1, 0, 1});
    line.SetEndColor({1, 0, 1, 0.5f});
    GameObject& canvas = w.Scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    const auto element = [&](Vector2 size, Vector2 offset) -> GameObject& {
        GameObject& o = w.Scene().CreateObject("Element", &canvas.GetTransform());
        auto& rect = o.AddComponent<RectTransform>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        return o;
    };
    element({300, 200}, {-300, -700}).AddComponent<Image>().SetColor({0, 0, 0, 0.5f});
    element({300, 300}, {300, -700}).AddComponent<Image>().SetSprite(&halves);
    auto& caption = element({900, 200}, {0, 800}).AddComponent<Text>();
    caption.SetText("Shave!");
    caption.SetFontSize(120);

    SceneRenderer software(Width, Height);
    software.Draw(w.Scene());

#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps allocations of its own until the process ends; they are not ours to find.
    __lsan::ScopedDisabler driverAllocations;
#endif
    HiddenWindow hidden;
    ASSERT_EQ(hidden.problem, "");
    SceneRenderer onWindow(*hidden.renderer, SceneRenderer::Options{});
    onWindow.Draw(w.Scene());
    std::string error;
    ASSERT_TRUE(onWindow.Capture(&error)) << error;
    ASSERT_EQ(onWindow.Width(), Width);
    ASSERT_EQ(onWindow.Height(), Height);
    std::printf("drawn with SDL's %s renderer\n", onWindow.DriverName().c_str());

    // Edges fall on different pixels from one rasteriser to another: most of the picture must match
    // closely, and nothing may be missing or misplaced wholesale.
    int close = 0;
    int far = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const Rgba a = software.PixelAt(x, y);
            const Rgba b = onWindow.PixelAt(x, y);
            close += Testing::Near(a, b, 6) ? 1 : 0;
            far += Testing::Near(a, b, 64) ? 0 : 1;
        }
    }
    const int all = Width * Height;
    EXPECT_GE(close, all * 97 / 100) << "pixels within 6 levels: " << close << " of " << all;
    EXPECT_LE(far, all / 100) << "pixels more than 64 levels apart: " << far << " of " << all;
    if (const char* out = std::getenv("QUILLMERE_WINDOW_TEST_PNG")) {
        software.SavePng(std::string(out) + "-software.png");
        onWindow.SavePng(std::string(out) + "-window.png");
    }
}

// A large picture turned a little (the win's photos): drawn in software as the accelerated renderer
// turns it, sampled at pixel centres. (SDL's own software turning sampled at pixel corners: about
// 1,200 pixels of this one came out more than 6 levels from the accelerated renderer's.)
TEST(WindowRenderer, ALargeTurnedPictureInSoftwareIsTheOneTheAcceleratedRendererDraws) {
    HiddenWindow hidden;
    if (!hidden.problem.empty()) {
        GTEST_SKIP() << hidden.problem;
    }
    Testing::TempDir dir{"quillmere-turned-photo"};
    Sprite photo;
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="240">)"
                      R"(<rect width="200" height="240" fill="#f8f4ee"/><rect x="14" y="14" width="172" height="172" fill="#302040"/>)";
    for (int i = 0; i < 10; ++i) {
        svg += R"(<circle cx=")" + std::to_string(30 + i * 15) + R"(" cy="100" r="6" fill="#40c0c0"/>)";
    }
    photo.path = dir.Write("photo.svg", svg + "</svg>");
    for (const float degrees : {-12.0f, 8.0f, 20.0f}) {
        DrawList list;
        list.Clear(Width, Height, {1, 0.9f, 0.8f, 1});
        DrawCommand c;
        c.kind = DrawKind::Sprite;
        c.sprite = &photo;
        c.rect = {35.3f, 100.6f, 200, 240};
        c.degrees = degrees;
        c.clip = list.Target();
        list.commands.push_back(c);
        SceneRenderer onWindow(*hidden.renderer, SceneRenderer::Options{});
        onWindow.Rasterise(list, nullptr);
        if (onWindow.DriverName() == "software") {
            GTEST_SKIP() << "no accelerated renderer here";
        }
        std::vector<uint8_t> theirs(static_cast<size_t>(Width) * Height * 4);
        ASSERT_EQ(SDL_RenderReadPixels(hidden.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, theirs.data(), Width * 4), 0)
            << SDL_GetError();
        SceneRenderer ours(Width, Height);
        ours.Rasterise(list, nullptr);
        int off = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const uint8_t* p = &theirs[(static_cast<size_t>(y) * Width + x) * 4];
                off += Testing::Near(ours.PixelAt(x, y), {p[0], p[1], p[2], p[3]}, 6) ? 0 : 1;
            }
        }
        EXPECT_LE(off, 20) << degrees << " degrees: pixels more than 6 levels apart";
    }
}

} // namespace
