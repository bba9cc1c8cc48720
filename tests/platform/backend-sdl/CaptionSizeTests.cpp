// A font's metrics are outside input: a corrupt one must not size a caption beyond any screen.

#include "platform/backend-sdl/TextRasterizer.h"

#include "support/TempDir.h"

#include "SoftwareRenderer.h"

#include <SDL.h>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using Platform::TextAlignment;
using Platform::Sdl::TextRasterizer;

namespace {

// The bytes are joined highest first, as TrueType stores its numbers: 00 00 01 2C gives 300.
// Without the casts through unsigned char, a byte above 7F would be sign-extended where char is
// signed and would spoil the higher bits.
uint32_t Read32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

void Write16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v & 0xFF);
}

// The offset of a TrueType table, or 0.
size_t TableAt(const std::string& font, const char* tag) {
    // The table count is at bytes 4 and 5, and 16-byte records follow a 12-byte header: the third
    // starts at 44, with its tag there and its table's offset at 52.
    const size_t tables = static_cast<size_t>(static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]));
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * i;
        if (font.compare(record, 4, tag) == 0) {
            return Read32(font, record + 8);
        }
    }
    // No table can start at 0, where the header lies, so 0 is free to mean not found.
    return 0;
}

} // namespace

TEST(TextRasterizer, ACorruptFontsLineGapCannotSizeACaptionBeyondTheCap) {
    std::ifstream in(Platform::Sdl::DefaultFontFiles()[1], std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open leaves the string empty; this stops the test before TableAt indexes
    // into it.
    ASSERT_GT(font.size(), 1000u);
    const size_t head = TableAt(font, "head");
    const size_t hhea = TableAt(font, "hhea");
    ASSERT_NE(head, 0u);
    ASSERT_NE(hhea, 0u);
    // A tiny em and the largest line gap: lines some 20,000 pixels apart at 40 pixels a letter.
    Write16(font, head + 18, 64);
    // 32767 is the largest signed 16-bit value: 32767 / 64 * 40 is about 20,479 pixels.
    Write16(font, hhea + 8, 32767);
    Testing::TempDir dir{"quillmere-fonts"};
    const auto file = dir.Write("corrupt.ttf", font);

    Testing::SoftwareRenderer sdl;
    TextRasterizer captions(*sdl.renderer, {file});
    ASSERT_TRUE(captions.HasFont()) << captions.Problem();
    const TextRasterizer::Extent measured = captions.Measure("H\nH", 40, 0);
    const TextRasterizer::Rendered drawn = captions.Get("H\nH", 40, 0, TextAlignment::Center);
    ASSERT_NE(drawn.texture, nullptr);
    // Equal, not just below: the height reaching the cap shows that the corrupt gap took effect.
    EXPECT_EQ(drawn.height, TextRasterizer::MaxSide);
    EXPECT_LE(drawn.width, TextRasterizer::MaxSide);
    EXPECT_EQ(measured.height, drawn.height);
    EXPECT_EQ(measured.width, drawn.width);
}
