#include "platform/core/FloatChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The portable reader is what the browser build parses every SVG number with; here, where the
// standard library has the real from_chars, each case must come out of both the same: the error,
// how far it read, and the value to the bit.
TEST(FloatChars, ThePortableReaderAgreesWithFromChars) {
    const std::vector<std::string> cases{
        "0", "-0", "1", "-1", "42", "3.25", ".5", "-.5", "5.", "0.1", "123456789", "0.000001",
        "1e3", "1E-3", "1e+2", "-2.5e-3", "1e", "1e+", "1e-x", "12abc", "7.5px", "1.2.3", "00012",
        "3.4028234e38", "1e39", "-1e39", "1e-50",
        "inf", "-INF", "Infinity", "infin", "nan", "NaN",
        "", "-", ".", "-.", "+1", " 1", "e5", "0x10", "x",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE("'" + text + "'");
        const char* first = text.data();
        const char* last = text.data() + text.size();
        float expected = -7.0f;
        float read = -7.0f;
        const std::from_chars_result want = std::from_chars(first, last, expected);
        const std::from_chars_result got = Platform::ReadFloatChars(first, last, read);
        EXPECT_EQ(got.ec, want.ec);
        EXPECT_EQ(got.ptr - first, want.ptr - first);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(read));
            EXPECT_EQ(std::signbit(read), std::signbit(expected));
        } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(expected)) << read << " vs " << expected;
        }
    }
}

} // namespace
