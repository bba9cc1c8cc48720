#pragma once

#include <charconv>

namespace Platform {

// std::from_chars for a float, where the standard library has it; elsewhere (emscripten's libc++,
// for the browser) ReadFloatChars. Same contract either way: the decimal grammar of
// std::chars_format::general with "inf", "infinity" and "nan", no leading spaces or '+', nothing
// read past the number, out of range for what a float cannot hold.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

// The portable reader behind it: the grammar matched by hand up to the number's end, then strtof on
// exactly that text ("C" locale). Kept apart so it is tested beside std::from_chars everywhere.
std::from_chars_result ReadFloatChars(const char* first, const char* last, float& value);

} // namespace Platform
