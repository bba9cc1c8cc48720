#include "platform/backend-sdl/SvgTextureCache.h"

#include "support/TempDir.h"

#include <SDL.h>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Platform::Sdl::SvgTextureCache;

namespace {

// A software renderer on a small image: textures need a renderer, not a screen.
class SvgTextureCacheTest : public ::testing::Test {
protected:
    SvgTextureCacheTest() {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = _surface != nullptr ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
        if (_renderer == nullptr) {
            throw std::runtime_error(SDL_GetError());
        }
        square = dir.Write("square.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                         R"(<rect width="10" height="10" fill="#f00"/></svg>)");
    }
    ~SvgTextureCacheTest() override {
        SDL_DestroyRenderer(_renderer);
        SDL_FreeSurface(_surface);
    }

    static std::pair<int, int> SizeOf(const SvgTextureCache::Image* image) {
        return image == nullptr ? std::pair{0, 0} : std::pair{image->width, image->height};
    }

    Testing::TempDir dir{"quillmere-texture-cache"};
    std::filesystem::path square;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
};

TEST_F(SvgTextureCacheTest, MemoryIsCappedInBytesTheLeastRecentlyUsedGoingFirst) {
    SvgTextureCache::Options options;
    options.maxBytes = 2 * 102 * 102 * 4; // two of these textures besides the frame's own
    SvgTextureCache cache(*_renderer, options);
    for (int side : {100, 101, 102}) {
        ASSERT_NE(cache.Get(square, static_cast<float>(side), static_cast<float>(side)), nullptr);
        cache.EndFrame();
    }
    // 100 was used longest ago; the three would be over the cap.
    cache.Get(square, 103, 103);
    cache.EndFrame();
    EXPECT_EQ(cache.Size(), 3) << "103 drawn this frame, and the two used last besides it";
    EXPECT_LE(cache.Bytes(), options.maxBytes + 103 * 103 * 4);
    const int loads = cache.Loads();
    cache.Get(square, 102, 102);
    EXPECT_EQ(cache.Loads(), loads) << "kept";
    cache.Get(square, 100, 100);
    EXPECT_EQ(cache.Loads(), loads + 1) << "released, so rasterised again";

    // What one frame draws stays, whatever it weighs.
    for (int side = 200; side < 210; ++side) {
        cache.Get(square, static_cast<float>(side), static_cast<float>(side));
    }
    cache.EndFrame();
    EXPECT_GE(cache.Size(), 10);
}

TEST_F(SvgTextureCacheTest, RasterisingWhenAskedMakesRoomBeforeEachPictureInTheBackgroundAtTheFrameEnd) {
    // A picture drawn last frame and not yet in this one, when a new one comes mid-frame over the cap:
    // rasterised when asked, it goes at once (and is made again, exactly, if drawn again); in the
    // background it stays until the frame ends, as one missing mid-frame would be drawn from a stand-in.
    const auto disc = dir.Write("disc.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                            R"(<circle cx="5" cy="5" r="5" fill="#00f"/></svg>)");
    constexpr int64_t One = 100 * 100 * 4;
    for (const bool immediate : {true, false}) {
        SCOPED_TRACE(immediate ? "immediate" : "background");
        SvgTextureCache::Options options;
        options.immediate = immediate;
        options.maxBytes = One / 2; // less than one of them besides the frame's own
        options.firstPixels = 100 * 100; // the background's first rasterisation is the size asked for
        SvgTextureCache cache(*_renderer, options);
        ASSERT_NE(cache.Get(square, 100, 100), nullptr);
        cache.EndFrame();

        ASSERT_NE(cache.Get(disc, 100, 100), nullptr);
        EXPECT_EQ(cache.Size(), immediate ? 1 : 2);
        EXPECT_EQ(cache.Bytes(), immediate ? One : 2 * One);
        const int loads = cache.Loads();
        ASSERT_NE(cache.Get(square, 100, 100), nullptr);
        EXPECT_EQ(cache.Loads(), loads + (immediate ? 1 : 0));
        EXPECT_EQ(cache.Waiting(), 0);
        // Both drawn in this frame: both stay, over the cap or not.
        cache.EndFrame();
        EXPECT_EQ(cache.Size(), 2);
        EXPECT_EQ(cache.Bytes(), 2 * One);
    }
}

TEST_F(SvgTextureCacheTest, InTheBackgroundAHeldSizeStandsInUntilTheWantedOneIsRasterised) {
    SvgTextureCache::Options options;
    options.immediate = false;
    options.firstPixels = 40 * 40;
    SvgTextureCache cache(*_renderer, options);

    // A missing file fails at once and is told once, as when every size is made when asked for.
    const auto gone = dir.Path() / "gone.svg";
    std::string error;
    EXPECT_EQ(cache.Get(gone, 50, 50, &error), nullptr);
    EXPECT_NE(error.find("gone.svg"), std::string::npos);
    error.clear();
    EXPECT_EQ(cache.Get(gone, 60, 60, &error), nullptr);
    EXPECT_EQ(error, "");

    // The first of a picture is made at once but small, then at its size in the background.
    const SvgTextureCache::Image* first = cache.Get(square, 80, 80);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SizeOf(first), (std::pair{40, 40}));
    EXPECT_EQ(cache.Waiting(), 1);
    cache.EndFrame();
    cache.WaitForBackground();
    cache.EndFrame();
    const SvgTextureCache::Image* exact = cache.Get(square, 80, 80);
    EXPECT_EQ(SizeOf(exact), (std::pair{80, 80}));
    EXPECT_EQ(cache.Waiting(), 0);
    EXPECT_EQ(cache.Loads(), 2) << "the missing file's try and the first small one";
    EXPECT_EQ(cache.BackgroundLoads(), 1);

    // A new size draws the nearest held one meanwhile.
    EXPECT_EQ(cache.Get(square, 90, 90), exact);
    EXPECT_EQ(cache.Waiting(), 1);
    cache.EndFrame();
    cache.WaitForBackground();
    cache.EndFrame();
    EXPECT_EQ(SizeOf(cache.Get(square, 90, 90)), (std::pair{90, 90}));
    EXPECT_EQ(cache.Loads(), 2) << "nothing more on the drawing thread";
}

TEST_F(SvgTextureCacheTest, SizesNoLongerWantedAreDroppedBeforeTheWorkerReachesThem) {
    SvgTextureCache::Options options;
    options.immediate = false;
    SvgTextureCache cache(*_renderer, options);
    cache.Get(square, 20, 20);
    cache.EndFrame();
    // A blend: a new size every frame, each handed over and replaced by the next before the end.
    for (int side = 30; side < 90; ++side) {
        cache.Get(square, static_cast<float>(side), static_cast<float>(side));
        cache.EndFrame();
    }
    cache.WaitForBackground();
    cache.EndFrame();
    EXPECT_LT(cache.BackgroundLoads(), 60);
    // The last size wanted is always reached.
    cache.Get(square, 89, 89);
    EXPECT_EQ(cache.Waiting(), 0);
}

TEST_F(SvgTextureCacheTest, APreparedPictureIsDrawnFirstFromAStandInTheWorkerMade) {
    SvgTextureCache::Options options;
    options.immediate = false;
    options.firstPixels = 40 * 40;
    SvgTextureCache cache(*_renderer, options);
    const auto wide = dir.Write("wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                                            R"(<rect width="20" height="10" fill="#0f0"/></svg>)");
    // Gone rather than broken: SDL_image keeps 16 bytes of an SVG it cannot size (the asset check
    // turns such files away before anything draws them).
    const auto broken = dir.Path() / "broken.svg";
    cache.Get(square, 30, 30); // held already: nothing to prepare
    for (const auto& file : {wide, wide, broken, square, dir.Path() / "photo.png"}) {
        cache.Prepare(file);
    }
    EXPECT_EQ(cache.Preparing(), 2) << "the wide picture once and the broken one; not what is held, not a bitmap";
    cache.EndFrame();
    cache.WaitForBackground();
    cache.EndFrame();
    EXPECT_EQ(cache.Preparing(), 0);

    // Its own shape, at most 40 x 40 pixels; made without the drawing thread, which draws it scaled
    // and wants the size from the worker.
    const int loads = cache.Loads();
    const SvgTextureCache::Image* first = cache.Get(wide, 200, 100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SizeOf(first), (std::pair{40, 20}));
    EXPECT_EQ(cache.Loads(), loads);
    EXPECT_EQ(cache.Waiting(), 1);

    // A file the worker could not decode is reported by its first draw, once.
    std::string error;
    EXPECT_EQ(cache.Get(broken, 50, 50, &error), nullptr);
    EXPECT_NE(error.find("broken.svg"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(cache.Get(broken, 60, 60, &error), nullptr);
    EXPECT_EQ(error, "");

    // Rasterising every size when asked, nothing is made ahead.
    SvgTextureCache now(*_renderer);
    now.Prepare(wide);
    EXPECT_EQ(now.Preparing(), 0);
    now.EndFrame();
    EXPECT_EQ(now.Size(), 0);
}

TEST_F(SvgTextureCacheTest, InTheBackgroundStandInsOutliveTheCap) {
    // Sizes released by the cap would leave a picture drawn again with nothing to show but what the
    // frame rasterises; its stand-in stays instead, outside the cap.
    const auto disc = dir.Write("disc.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                            R"(<circle cx="5" cy="5" r="5" fill="#00f"/></svg>)");
    SvgTextureCache::Options options;
    options.immediate = false;
    options.firstPixels = 20 * 20;
    options.maxBytes = 100 * 100 * 4; // one of the full sizes besides the frame's own
    SvgTextureCache cache(*_renderer, options);
    const auto settle = [&] {
        cache.EndFrame();
        cache.WaitForBackground();
        cache.EndFrame();
    };
    cache.Get(square, 100, 100);
    settle();
    ASSERT_EQ(SizeOf(cache.Get(square, 100, 100)), (std::pair{100, 100}));
    cache.EndFrame();
    // Two frames of the disc alone at two sizes: the square's 100 x 100 goes, its stand-in does not.
    for (int side : {100, 101}) {
        cache.Get(disc, static_cast<float>(side), static_cast<float>(side));
        settle();
        cache.Get(disc, static_cast<float>(side), static_cast<float>(side));
        cache.EndFrame();
    }
    EXPECT_EQ(cache.StandInBytes(), 2 * 20 * 20 * 4);
    EXPECT_LE(cache.Bytes() - cache.StandInBytes(), options.maxBytes + 101 * 101 * 4);
    const int loads = cache.Loads();
    EXPECT_EQ(SizeOf(cache.Get(square, 100, 100)), (std::pair{20, 20})) << "its size was released";
    EXPECT_EQ(cache.Loads(), loads) << "nothing rasterised in the frame";
    EXPECT_EQ(cache.Waiting(), 1);
}

TEST_F(SvgTextureCacheTest, ALargeFinishedPictureIsTakenInBandsAFewAFrame) {
    // 100 x 100 is 40,000 bytes: bands of 10 rows, three a frame.
    SvgTextureCache::Options options;
    options.immediate = false;
    options.firstPixels = 20 * 20;
    options.bandBytes = 100 * 10 * 4;
    options.uploadBytesPerFrame = 3 * options.bandBytes;
    SvgTextureCache cache(*_renderer, options);
    ASSERT_EQ(SizeOf(cache.Get(square, 100, 100)), (std::pair{20, 20}));
    EXPECT_EQ(cache.Get(square, 100, 100)->bands.size(), 1u) << "a stand-in within a band";
    cache.EndFrame();
    cache.WaitForBackground();
    int64_t taken = cache.TakenBytes();
    for (int frame = 0; frame < 3; ++frame) {
        cache.EndFrame();
        EXPECT_EQ(cache.TakenBytes() - taken, options.uploadBytesPerFrame) << "frame " << frame;
        taken = cache.TakenBytes();
        EXPECT_EQ(SizeOf(cache.Get(square, 100, 100)), (std::pair{20, 20}))
            << "frame " << frame << ": the stand-in until every band is made";
    }
    cache.EndFrame();
    const SvgTextureCache::Image* made = cache.Get(square, 100, 100);
    ASSERT_EQ(SizeOf(made), (std::pair{100, 100}));
    ASSERT_EQ(made->bands.size(), 10u);
    int y = 0;
    for (const SvgTextureCache::Band& band : made->bands) {
        int w = 0;
        int h = 0;
        SDL_QueryTexture(band.texture, nullptr, nullptr, &w, &h);
        EXPECT_EQ(band.y, y);
        EXPECT_EQ((std::pair{w, h}), (std::pair{100, band.height}));
        y += band.height;
    }
    EXPECT_EQ(y, 100) << "every row once";
    EXPECT_EQ(cache.Bytes(), 100 * 100 * 4 + 20 * 20 * 4);

    // Bands thinner than a row are a row each; rasterising when asked, a picture is one texture.
    options.bandBytes = 10;
    options.firstPixels = 100 * 100;
    SvgTextureCache rows(*_renderer, options);
    EXPECT_EQ(rows.Get(square, 30, 30)->bands.size(), 30u);
    SvgTextureCache now(*_renderer, SvgTextureCache::Options{.bandBytes = 10});
    EXPECT_EQ(now.Get(square, 30, 30)->bands.size(), 1u);

    // Given up half taken in: what was made goes with it (asan sees to the rest).
    options.firstPixels = 20 * 20;
    options.bandBytes = 100 * 10 * 4;
    auto half = std::make_unique<SvgTextureCache>(*_renderer, options);
    half->Get(square, 100, 100);
    half->EndFrame();
    half->WaitForBackground();
    half->EndFrame();
    EXPECT_GT(half->TakenBytes(), 0);
    half.reset();
}

TEST_F(SvgTextureCacheTest, AFinishedSizeTheFrameDrewAnotherSizeOfIsNotTakenIn) {
    SvgTextureCache::Options options;
    options.immediate = false;
    options.firstPixels = 20 * 20;
    SvgTextureCache cache(*_renderer, options);
    cache.Get(square, 50, 50);
    cache.EndFrame();
    cache.WaitForBackground();
    // A blend moved on: this frame draws it at 60, so the finished 50 is dropped, not uploaded.
    cache.Get(square, 60, 60);
    cache.EndFrame();
    EXPECT_EQ(cache.TakenBytes(), 0);
    cache.WaitForBackground();
    // A frame that does not draw the picture at all leaves what was finished for it in place.
    cache.EndFrame();
    EXPECT_EQ(cache.TakenBytes(), 60 * 60 * 4);
    EXPECT_EQ(SizeOf(cache.Get(square, 60, 60)), (std::pair{60, 60}));
    EXPECT_EQ(SizeOf(cache.Get(square, 50, 50)), (std::pair{60, 60})) << "the nearest held";

    // Sizes finished for one frame (the 50 asked for just above among them), taken in one frame: the
    // first held is not a draw of the others.
    cache.Get(square, 40, 40);
    cache.Get(square, 45, 45);
    cache.EndFrame();
    cache.WaitForBackground();
    const int64_t before = cache.TakenBytes();
    cache.EndFrame();
    EXPECT_EQ(cache.TakenBytes() - before, (40 * 40 + 45 * 45 + 50 * 50) * 4);
}

TEST_F(SvgTextureCacheTest, ATexturedPictureHasNoTexelsToMakeReady) {
    SvgTextureCache cache(*_renderer);
    const SvgTextureCache::Image* small = cache.Get(square, 10, 10);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->bands.size(), 1u);
    EXPECT_EQ(small->pixels, nullptr);
    EXPECT_EQ(cache.Ready(*small, {}, {}), nullptr);
}

TEST_F(SvgTextureCacheTest, TexelsAndWhatIsMadeReadyOfThemCountInItsBytesAndGoWithThePicture) {
    SvgTextureCache::Options options;
    options.maxBytes = 0;
    options.texels = true;
    SvgTextureCache cache(*_renderer, options);
    const SvgTextureCache::Image* small = cache.Get(square, 10, 10);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(small->pixels, nullptr);
    EXPECT_TRUE(small->bands.empty()) << "no textures";
    const SDL_Surface* texels = small->pixels.get();
    EXPECT_EQ(texels->format->format, SDL_PIXELFORMAT_RGBA32);
    EXPECT_EQ(static_cast<const uint8_t*>(texels->pixels)[0], 255) << "red";
    EXPECT_EQ(cache.Bytes(), 10 * 10 * 4) << "the texels alone";

    const Platform::Sdl::TexelTarget layout{};
    // A tint changing every frame (a fade) is never made ready; one asked for again is, once.
    for (int frame = 0; frame < 4; ++frame) {
        cache.Get(square, 10, 10);
        EXPECT_EQ(cache.Ready(*small, {255, 255, 255, static_cast<uint8_t>(250 - frame)}, layout), nullptr) << frame;
        cache.EndFrame();
    }
    const int64_t plain = cache.Bytes();
    cache.Get(square, 10, 10);
    const Platform::Sdl::TexelTint half{128, 255, 255, 255};
    EXPECT_EQ(cache.Ready(*small, half, layout), nullptr) << "the first time";
    const uint32_t* ready = cache.Ready(*small, half, layout);
    ASSERT_NE(ready, nullptr) << "the second, in the same frame";
    std::vector<uint32_t> want;
    Platform::Sdl::PrepareTexels({static_cast<const uint8_t*>(texels->pixels), 10, 10, texels->pitch, nullptr}, half,
                                 layout, want);
    EXPECT_EQ(std::vector<uint32_t>(ready, ready + 100), want);
    EXPECT_EQ(cache.Ready(*small, half, layout), ready) << "made once";
    EXPECT_EQ(cache.Bytes(), plain + 10 * 10 * 4);
    cache.EndFrame();

    // Asked for in the next frame counts too; past two tints the one used longest ago goes.
    for (const uint8_t red : {uint8_t{100}, uint8_t{50}}) {
        cache.Get(square, 10, 10);
        cache.Ready(*small, {red, 255, 255, 255}, layout);
        cache.EndFrame();
        cache.Get(square, 10, 10);
        EXPECT_NE(cache.Ready(*small, {red, 255, 255, 255}, layout), nullptr) << int(red);
    }
    EXPECT_EQ(cache.Bytes(), plain + 2 * 10 * 10 * 4) << "two tints kept";
    cache.EndFrame();

    // Released with the picture: nothing is counted that is not held.
    cache.Get(square, 30, 30);
    cache.EndFrame();
    EXPECT_EQ(cache.Size(), 1);
    EXPECT_EQ(cache.Bytes(), 30 * 30 * 4);
}

} // namespace
