#pragma once

#include <cstddef>
#include <string>

namespace Platform {

struct TextPosition {
    size_t line = 1;
    size_t column = 1;
};

// Where a parser's byte count stands in `text`, counted from 1. The JSON parser reports the byte
// after the one it stopped at, so that is the one before `byte`.
inline TextPosition PositionOfByte(const std::string& text, size_t byte) {
    TextPosition at;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

} // namespace Platform
