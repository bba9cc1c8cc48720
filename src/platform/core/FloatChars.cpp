#include "platform/core/FloatChars.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace Platform {

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return ReadFloatChars(first, last, value);
#endif
}

std::from_chars_result ReadFloatChars(const char* first, const char* last, float& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) {
        ++p;
    }
    // "inf", "infinity" and "nan" in any case, as from_chars takes them.
    const auto word = [&](const char* w) {
        const char* q = p;
        for (; *w != '\0'; ++w, ++q) {
            if (q == last || (*q | 0x20) != *w) {
                return false;
            }
        }
        p = q;
        return true;
    };
    if (word("infinity") || word("inf")) {
        value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return {p, std::errc{}};
    }
    if (word("nan")) {
        value = negative ? -std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::quiet_NaN();
        return {p, std::errc{}};
    }
    const auto digits = [&] {
        const char* start = p;
        while (p != last && *p >= '0' && *p <= '9') {
            ++p;
        }
        return p != start;
    };
    const bool whole = digits();
    bool fraction = false;
    if (p != last && *p == '.') {
        ++p;
        fraction = digits();
    }
    if (!whole && !fraction) {
        return {first, std::errc::invalid_argument};
    }
    // An exponent without digits is not part of the number ("1e" reads as 1, leaving "e").
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* mark = p++;
        if (p != last && (*p == '+' || *p == '-')) {
            ++p;
        }
        if (!digits()) {
            p = mark;
        }
    }
    // strtof alone would also take spaces and hex: only the text matched above reaches it.
    const std::string text(first, p);
    errno = 0;
    const float read = std::strtof(text.c_str(), nullptr);
    if (errno == ERANGE) {
        return {p, std::errc::result_out_of_range};
    }
    value = read;
    return {p, std::errc{}};
}

} // namespace Platform
