#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/cameras/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

#include "support/FaceFixture.h"
#include "support/Pixels.h"

#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace Platform;
using Platform::Sdl::Rgba;
using Platform::Sdl::SceneRenderer;
using Testing::Bytes;
using Testing::Near;

namespace {

constexpr int Width = 270;
constexpr int Height = 480;

TEST(SceneRendererFace, RendersTheFaceAfterTheBarbersOrbited) {
    Testing::FaceFixture f(Testing::FaceFixture::Hairs{{{1, 0}}, {{-2, 1}}});
    f.WireAndStart();
    f.World().Step(30, 0.02f);

    SceneRenderer image(Width, Height);
    image.Draw(f.Scene());
    const Camera* camera = Camera::Main(f.Scene());
    ASSERT_NE(camera, nullptr);

    auto pixel = [&](Vector3 world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return image.PixelAt(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(Height - s.y)));
    };
    // Most of a barber's disc shows the colour of the face it wears (the hands and the trail cross
    // part of it).
    auto barberShare = [&](const Transform& barber) {
        const auto* sprite = barber.GetGameObject().GetComponent<SpriteRenderer>()->Sprite();
        const bool crying = sprite->path.filename() == "barber_crying.svg";
        const Rgba colour = crying ? Rgba{0xd9, 0x4a, 0x4a, 255} : Rgba{0x4a, 0x90, 0xd9, 255};
        int hits = 0;
        int total = 0;
        for (float dx = -0.15f; dx <= 0.151f; dx += 0.05f) {
            for (float dy = -0.15f; dy <= 0.151f; dy += 0.05f) {
                ++total;
                hits += Near(pixel(barber.Position() + Vector3{dx, dy}), colour) ? 1 : 0;
            }
        }
        return static_cast<float>(hits) / static_cast<float>(total);
    };
    EXPECT_GT(barberShare(f.Left()), 0.5f);
    EXPECT_GT(barberShare(f.Right()), 0.5f);
    // The hands: white halfway along.
    const auto points = f.Get<LineRenderer>("Barbers/Hands/Line").WorldPositions();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(Near(pixel((points[0] + points[1]) * 0.5f), {255, 255, 255, 255}));
    // Far from everything: the camera's background.
    const Bounds2D view = camera->ViewRect();
    EXPECT_TRUE(Near(pixel({view.min.x + 0.05f, view.max.y - 0.05f}), Bytes(camera->BackgroundColor())));

    const char* env = std::getenv("QUILLMERE_SCREENSHOT_DIR");
    const std::filesystem::path folder = env != nullptr ? std::filesystem::path(env) : std::filesystem::path(::testing::TempDir());
    std::filesystem::create_directories(folder);
    const auto file = folder / "face.png";
    const auto saved = image.SavePng(file.string());
    ASSERT_TRUE(saved.Ok()) << saved.Error();
    ASSERT_TRUE(std::filesystem::exists(file));
    SDL_Surface* back = IMG_Load(file.string().c_str());
    ASSERT_NE(back, nullptr) << IMG_GetError();
    EXPECT_EQ(back->w, Width);
    EXPECT_EQ(back->h, Height);
    SDL_FreeSurface(back);
}

} // namespace
