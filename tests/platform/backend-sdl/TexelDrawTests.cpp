#include "platform/backend-sdl/TexelDraw.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace Platform::Sdl;

namespace {

// A small RGBA32 image and a target over it.
struct Image {
    int width;
    int height;
    std::vector<uint8_t> bytes;
    Image(int w, int h, std::array<uint8_t, 4> fill) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 4) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = fill[i % 4];
        }
    }
    uint8_t* At(int x, int y) { return bytes.data() + (static_cast<size_t>(y) * width + x) * 4; }
    TexelTarget Target(int r = 0, int g = 1, int b = 2) {
        return {bytes.data(), width, height, width * 4, r, g, b, 0, 0, width, height};
    }
    TexelSource Source() { return {bytes.data(), width, height, width * 4, nullptr}; }
};

// What SDL's software renderer makes of one texel, tinted, over one pixel: each channel times the
// tint's over 255, the colour times alpha over 255, plus the pixel times what alpha leaves over 255.
std::array<uint8_t, 4> SdlBlend(std::array<uint8_t, 4> texel, TexelTint tint, std::array<uint8_t, 4> under) {
    const uint32_t a = texel[3] * tint.a / 255;
    const uint32_t tints[3] = {tint.r, tint.g, tint.b};
    std::array<uint8_t, 4> out{};
    for (int c = 0; c < 3; ++c) {
        uint32_t s = texel[c] * tints[c] / 255;
        if (a < 255) {
            s = s * a / 255;
        }
        out[c] = static_cast<uint8_t>(s + (255 - a) * under[c] / 255);
    }
    out[3] = static_cast<uint8_t>(a + (255 - a) * under[3] / 255);
    return out;
}

TEST(TexelDraw, BlendsAndTintsEachTexelAsSdlDoesToTheBit) {
    // Every path that makes a texel ready (straight, made ready ahead) on both byte orders.
    struct Case {
        std::array<uint8_t, 4> texel;
        TexelTint tint;
        std::array<uint8_t, 4> under;
    };
    const Case cases[] = {
        {{200, 100, 50, 128}, {}, {10, 20, 30, 255}},
        {{200, 100, 50, 128}, {128, 255, 64, 200}, {10, 20, 30, 255}},
        {{255, 255, 255, 255}, {28, 94, 138, 255}, {250, 0, 99, 255}},
        {{9, 250, 77, 1}, {255, 255, 255, 254}, {255, 255, 255, 40}},
        {{0, 0, 0, 254}, {}, {255, 255, 255, 255}},
        {{255, 255, 255, 255}, {255, 255, 255, 0}, {1, 2, 3, 4}}, // faded out: nothing changes
    };
    for (const Case& c : cases) {
        Image texel(1, 1, c.texel);
        std::vector<uint32_t> prepared;
        for (const bool swapped : {false, true}) {
            for (const bool ready : {false, true}) {
                SCOPED_TRACE(::testing::Message() << int(c.texel[0]) << " tint " << int(c.tint.r) << "/"
                                                  << int(c.tint.a) << (swapped ? " BGRA" : " RGBA")
                                                  << (ready ? " made ready" : ""));
                std::array<uint8_t, 4> under = c.under;
                if (swapped) {
                    std::swap(under[0], under[2]);
                }
                Image target(3, 3, under);
                const TexelTarget t = swapped ? target.Target(2, 1, 0) : target.Target();
                TexelSource source = texel.Source();
                if (ready) {
                    PrepareTexels(source, c.tint, t, prepared);
                    source.prepared = prepared.data();
                }
                DrawTexels(source, t, {0, 0, 3, 3, 0, false, false}, c.tint, true);
                std::array<uint8_t, 4> want = SdlBlend(c.texel, c.tint, c.under);
                if (swapped) {
                    std::swap(want[0], want[2]);
                }
                for (int i = 0; i < 9; ++i) {
                    const uint8_t* p = target.bytes.data() + 4 * i;
                    EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), want) << "pixel " << i;
                }
            }
        }
    }
}

TEST(TexelDraw, TurnsClockwiseAboutTheCentreFlipsWithinTheRectAndKeepsToTheClip) {
    // Four texels, one colour each: top left red, top right green, bottom left blue, bottom right white.
    Image quarters(2, 2, {0, 0, 0, 255});
    const std::array<uint8_t, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        white{255, 255, 255, 255}, grey{50, 50, 50, 255};
    const std::array<std::array<uint8_t, 4>, 4> colours{red, green, blue, white};
    for (int i = 0; i < 4; ++i) {
        std::copy(colours[i].begin(), colours[i].end(), quarters.At(i % 2, i / 2));
    }
    struct Case {
        float degrees;
        bool flipX, flipY;
        // Top left, top right, bottom left, bottom right of the 20 x 20 rect drawn at (10, 10).
        std::array<std::array<uint8_t, 4>, 4> want;
        const char* what;
    };
    const Case cases[] = {
        {0, false, false, {red, green, blue, white}, "upright"},
        {90, false, false, {blue, red, white, green}, "a quarter turn clockwise"},
        {-90, false, false, {green, white, red, blue}, "a quarter turn back"},
        {180, false, false, {white, blue, green, red}, "a half turn"},
        {0, true, false, {green, red, white, blue}, "flipped sideways"},
        {0, false, true, {blue, white, red, green}, "flipped upside down"},
        // Flipped first, then turned: the flip is the picture's own.
        {90, true, false, {white, green, blue, red}, "flipped sideways, then a quarter turn"},
    };
    for (const Case& c : cases) {
        Image target(40, 40, grey);
        TexelTarget t = target.Target();
        DrawTexels(quarters.Source(), t, {10, 10, 20, 20, c.degrees, c.flipX, c.flipY}, {}, true);
        const int at[4][2] = {{14, 14}, {25, 14}, {14, 25}, {25, 25}};
        for (int q = 0; q < 4; ++q) {
            const uint8_t* p = target.At(at[q][0], at[q][1]);
            EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.want[q]) << c.what << ", corner " << q;
        }
        // Exactly the rect's pixels, none around it.
        int drawn = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                drawn += std::equal(grey.begin(), grey.end(), target.At(x, y)) ? 0 : 1;
            }
        }
        EXPECT_EQ(drawn, 400) << c.what;
    }

    // Turned by 45 degrees the corners of its box stay clear; a clip keeps it to its columns.
    Image target(40, 40, grey);
    TexelTarget t = target.Target();
    t.clipX0 = 20;
    DrawTexels(quarters.Source(), t, {10, 10, 20, 20, 45, false, false}, {}, true);
    EXPECT_TRUE(std::equal(grey.begin(), grey.end(), target.At(31, 11))) << "the box's corner";
    EXPECT_TRUE(std::equal(grey.begin(), grey.end(), target.At(15, 20))) << "left of the clip";
    EXPECT_FALSE(std::equal(grey.begin(), grey.end(), target.At(25, 20))) << "inside";
}

TEST(TexelDraw, AStretchedPictureTakesTheTexelUnderEachPixelCentre) {
    // Ten texels wide, each its own red: drawn 25 pixels wide, pixel x shows texel floor((x + 0.5) / 2.5).
    Image ramp(10, 1, {0, 0, 0, 255});
    for (int x = 0; x < 10; ++x) {
        ramp.At(x, 0)[0] = static_cast<uint8_t>(x * 20);
    }
    Image target(30, 4, {0, 0, 0, 0});
    DrawTexels(ramp.Source(), target.Target(), {0, 0, 25, 4, 0, false, false}, {}, false);
    for (int x = 0; x < 25; ++x) {
        EXPECT_EQ(target.At(x, 2)[0], static_cast<int>((x + 0.5) / 2.5) * 20) << x;
    }
    EXPECT_EQ(target.At(25, 2)[3], 0) << "past the rect";
}

TEST(TexelDraw, AFillBlendsAsSdlsOwnFillToTheBitInsideItsClip) {
    // SDL's own blended fill on its software renderer, against ours, on a surface of every byte value.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    const auto fillBytes = [&] {
        auto* p = static_cast<uint8_t*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y) {
            for (int i = 0; i < surface->w * 4; ++i) {
                p[y * surface->pitch + i] = static_cast<uint8_t>(y * 64 * 4 + i);
            }
        }
    };
    for (const TexelTint colour : {TexelTint{26, 15, 46, 153}, TexelTint{255, 255, 255, 1}, TexelTint{0, 0, 0, 254}}) {
        fillBytes();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
        const SDL_Rect area{3, 2, 50, 11};
        SDL_RenderFillRect(renderer, &area);
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const uint8_t*>(surface->pixels);
        const std::vector<uint8_t> theirs(p, p + surface->pitch * surface->h);
        fillBytes();
        FillTexels({static_cast<uint8_t*>(surface->pixels), 64, 16, surface->pitch, 0, 1, 2, 3, 2, 53, 13}, colour);
        const std::vector<uint8_t> ours(p, p + surface->pitch * surface->h);
        EXPECT_EQ(ours, theirs) << "colour " << int(colour.r) << " alpha " << int(colour.a);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

TEST(TexelDraw, TrianglesCoverAndColourThePixelsSdlsSoftwareGeometryDoes) {
    // SDL's own geometry on its software renderer against ours, on a surface of every byte value:
    // coloured corners (blended where translucent), shared edges, corners off the target and between
    // pixels, inside a clip.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    const auto fillBytes = [&] {
        auto* p = static_cast<uint8_t*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y) {
            for (int i = 0; i < surface->w * 4; ++i) {
                p[y * surface->pitch + i] = static_cast<uint8_t>(y * 37 + i * 3);
            }
        }
    };
    struct Case {
        std::vector<TexelVertex> vertices;
        SDL_Rect clip;
        const char* what;
    };
    const TexelTint red{255, 0, 0, 255}, halfGreen{0, 255, 0, 128}, blue{0, 0, 255, 200}, clear{255, 255, 255, 0};
    const Case cases[] = {
        {{{2.3f, 3.7f, red}, {60.2f, 10.1f, halfGreen}, {20.9f, 44.5f, blue}}, {0, 0, 64, 48}, "one, corners coloured"},
        // Two sharing an edge, translucent: no pixel blended twice or left out along it.
        {{{5, 5, halfGreen}, {55, 5, halfGreen}, {5, 40, halfGreen}, {55, 5, halfGreen}, {55, 40, halfGreen},
          {5, 40, halfGreen}},
         {0, 0, 64, 48},
         "a quad of two"},
        {{{-30.5f, -10, blue}, {90, 20.5f, red}, {10, 70, clear}}, {0, 0, 64, 48}, "corners off the target"},
        {{{40, 2, red}, {4, 30, halfGreen}, {50, 46, blue}}, {10, 8, 30, 25}, "counter-clockwise, clipped"},
    };
    for (const Case& c : cases) {
        fillBytes();
        std::vector<SDL_Vertex> sdl;
        for (const TexelVertex& v : c.vertices) {
            sdl.push_back({{v.x, v.y}, {v.colour.r, v.colour.g, v.colour.b, v.colour.a}, {0, 0}});
        }
        SDL_RenderSetClipRect(renderer, &c.clip);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, sdl.data(), static_cast<int>(sdl.size()), nullptr, 0);
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const uint8_t*>(surface->pixels);
        const std::vector<uint8_t> theirs(p, p + surface->pitch * surface->h);
        fillBytes();
        DrawTriangles({static_cast<uint8_t*>(surface->pixels), 64, 48, surface->pitch, 0, 1, 2, c.clip.x, c.clip.y,
                       c.clip.x + c.clip.w, c.clip.y + c.clip.h},
                      c.vertices.data(), static_cast<int>(c.vertices.size()));
        const std::vector<uint8_t> ours(p, p + surface->pitch * surface->h);
        int differ = 0;
        int covered = 0;
        int changed = 0;
        fillBytes();
        for (size_t i = 0; i < ours.size(); i += 4) {
            const auto touched = [&](const std::vector<uint8_t>& v) { return !std::equal(p + i, p + i + 4, &v[i]); };
            covered += touched(ours) != touched(theirs) ? 1 : 0;
            changed += touched(ours) ? 1 : 0;
            for (size_t k = i; k < i + 4; ++k) {
                differ += std::abs(ours[k] - theirs[k]) > 2 ? 1 : 0;
            }
        }
        EXPECT_EQ(covered, 0) << c.what << ": pixels only one of the two drew";
        // SDL blends through its blitter, which divides by 256 where we divide by 255.
        EXPECT_EQ(differ, 0) << c.what << ": bytes more than 2 apart";
        EXPECT_GT(changed, 100) << c.what << ": drawn at all";
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

TEST(TexelDraw, AnUprightPictureDrawsAsTheTurningPassDrawsIt) {
    // Rows of their own path (copied, stretched, flipped, blended, tinted) against the general pass,
    // turned by a whole turn so it takes no shortcut.
    Image picture(7, 5, {0, 0, 0, 0});
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            uint8_t* t = picture.At(x, y);
            t[0] = static_cast<uint8_t>(x * 36);
            t[1] = static_cast<uint8_t>(y * 60);
            t[2] = static_cast<uint8_t>(200 - x * 20);
            t[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 255 : (x * 40 + y * 11) % 256);
        }
    }
    struct Case {
        TexelPlacement at;
        TexelTint tint;
        bool blend;
        const char* what;
    };
    const Case cases[] = {
        {{3, 4, 7, 5, 0, false, false}, {}, false, "texel for texel, copied"},
        {{3, 4, 7, 5, 0, false, false}, {}, true, "texel for texel, blended"},
        {{-2.3f, 1.6f, 19.5f, 13.2f, 0, false, false}, {}, true, "stretched, partly off"},
        {{2, 3, 17, 11, 0, true, true}, {200, 100, 255, 180}, true, "flipped both ways, tinted"},
        {{1.3f, 2.2f, 5.5f, 4, 0, true, false}, {}, false, "shrunk, flipped, copied"},
    };
    for (const Case& c : cases) {
        for (const bool swapped : {false, true}) {
            Image upright(24, 20, {10, 90, 170, 255});
            Image turned(24, 20, {10, 90, 170, 255});
            const TexelTarget a = swapped ? upright.Target(2, 1, 0) : upright.Target();
            const TexelTarget b = swapped ? turned.Target(2, 1, 0) : turned.Target();
            DrawTexels(picture.Source(), a, c.at, c.tint, c.blend);
            TexelPlacement whole = c.at;
            whole.degrees = 360;
            DrawTexels(picture.Source(), b, whole, c.tint, c.blend);
            EXPECT_EQ(upright.bytes, turned.bytes) << c.what << (swapped ? ", BGRA" : "");
        }
    }
}

} // namespace
