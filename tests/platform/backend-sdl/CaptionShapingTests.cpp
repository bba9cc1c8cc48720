// Captions in the shipped languages: where lines break without spaces, and which way a line runs.
#include "platform/backend-sdl/TextRasterizer.h"

#include "SoftwareRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Platform::TextAlignment;
using Platform::Sdl::BreakLines;
using Platform::Sdl::CaptionFaces;
using Platform::Sdl::TextRasterizer;

namespace {

// Ten pixels a code point.
int Width(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n * 10;
}

// The middle of a caption's ink, left to right, as a share of its width.
double InkCentre(const TextRasterizer::Rendered& r) {
    const auto* px = static_cast<const uint8_t*>(r.texels->pixels);
    double sum = 0;
    double weight = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const double a = px[y * r.texels->pitch + x * 4 + 3];
            sum += a * x;
            weight += a;
        }
    }
    return weight > 0 ? sum / weight / r.width : -1;
}

CaptionFaces Faces(const char* font, const char* script, bool rtl) {
    return {Platform::Sdl::FontFilesFor(std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "fonts" / font), script, rtl};
}

} // namespace

TEST(BreakLines, ChineseAndJapaneseBreakBetweenCharactersButNotBeforeClosingMarks) {
    const struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        // Kana and kanji: anywhere between two of them.
        {"タップで向きを変える", 50, {"タップで向", "きを変える"}},
        // The full stop and the long vowel mark stay with what they follow.
        {"ゲームオーバー", 30, {"ゲーム", "オー", "バー"}},
        {"此浏览器不会保存进度。", 50, {"此浏览器不", "会保存进", "度。"}},
        // Latin words keep whole, beside the characters.
        {"レベル 12", 40, {"レベル", "12"}},
        // Spaced languages break at spaces only, as before.
        {"Tap to go on", 60, {"Tap to", "go on"}},
        {"탭해서 방향 바꾸기", 60, {"탭해서 방향", "바꾸기"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BreakLines(c.text, c.width, Width), c.lines) << c.text;
    }
}

// A number inside a right-to-left caption: HarfBuzz turns each run right to left, the caption puts
// the runs from the right and keeps a number's digits in their order.
TEST(TextRasterizer, ArabicRunsFromTheRightAndKeepsItsNumbersReadingLeftToRight) {
    Testing::SoftwareRenderer sdl(64);
    TextRasterizer arabic(*sdl.renderer, Faces("NotoSansArabic-Bold-subset.ttf", "Arab", true));
    TextRasterizer latin(*sdl.renderer, Faces("NotoSansArabic-Bold-subset.ttf", "Arab", false));
    ASSERT_TRUE(arabic.Problem().empty()) << arabic.Problem();
    arabic.KeepTexels(true);
    latin.KeepTexels(true);
    // "Level 1" with a long word: read right to left, the word stands right and the digit left.
    const std::string level = "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xAA\xD9\x88\xD9\x89 1";
    const auto rtl = arabic.Get(level, 40, 0, TextAlignment::Center);
    const auto ltr = latin.Get(level, 40, 0, TextAlignment::Center);
    ASSERT_NE(rtl.texels, nullptr);
    ASSERT_NE(ltr.texels, nullptr);
    EXPECT_GT(InkCentre(rtl), 0.5) << "the word is not on the right";
    EXPECT_LT(InkCentre(ltr), 0.5);
    // "10" in an Arabic caption: the thin "1" stays left of the round "0".
    const auto ten = arabic.Get("10", 40, 0, TextAlignment::Center);
    ASSERT_NE(ten.texels, nullptr);
    EXPECT_GT(InkCentre(ten), 0.5) << "the 1 is drawn right of the 0";
}

// Joined forms are narrower than the letters apart: the run was shaped.
TEST(TextRasterizer, ArabicAndDevanagariAreShaped) {
    Testing::SoftwareRenderer sdl(64);
    TextRasterizer arabic(*sdl.renderer, Faces("NotoSansArabic-Bold-subset.ttf", "Arab", true));
    const std::string beh = "\xD8\xA8"; // U+0628, which joins on both sides
    const auto joined = arabic.Measure(beh + beh + beh + beh, 40, 0);
    const auto alone = arabic.Measure(beh, 40, 0);
    EXPECT_LT(joined.width, 4 * alone.width - 8) << "four joined behs are as wide as four apart";

    TextRasterizer hindi(*sdl.renderer, Faces("NotoSansDevanagari-Bold-subset.ttf", "Deva", false));
    // "स्व": sa, virama, va make a conjunct, narrower than the three drawn side by side.
    const std::string sa = "\xE0\xA4\xB8", virama = "\xE0\xA5\x8D", va = "\xE0\xA4\xB5";
    const int apart = hindi.Measure(sa, 40, 0).width + hindi.Measure(virama, 40, 0).width + hindi.Measure(va, 40, 0).width;
    EXPECT_LT(hindi.Measure(sa + virama + va, 40, 0).width, apart - 4);
}

TEST(TextRasterizer, OtherFacesReleaseWhatWasMadeAndTheSameFacesChangeNothing) {
    Testing::SoftwareRenderer sdl(64);
    TextRasterizer captions(*sdl.renderer);
    captions.Get("Tap", 40, 0, TextAlignment::Center);
    EXPECT_EQ(captions.Size(), 1);
    captions.UseFaces({});
    EXPECT_EQ(captions.Size(), 1);
    captions.UseFaces(Faces("NotoSansCJKjp-Bold-subset.otf", "Hani", false));
    EXPECT_EQ(captions.Size(), 0);
    EXPECT_TRUE(captions.Problem().empty()) << captions.Problem();
    EXPECT_GT(captions.Get("\xE8\xA8\xAD\xE5\xAE\x9A", 40, 0, TextAlignment::Center).width, 40); // 設定
}
