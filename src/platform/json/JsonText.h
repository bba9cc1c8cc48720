#pragma once

#include "platform/core/Result.h"

#include "platform/json/TextPosition.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Every JSON file the game reads (scenes, prefabs, clips, project.json, prefs.json) is parsed here.

// Deeper nesting is refused before anything is built: the readers of these files, and the library's
// dump, recurse once a level. The deepest shipped file nests 11 levels.
inline constexpr int MaxJsonDepth = 64;
// The most of one key or value that a message quotes, in bytes.
inline constexpr size_t MaxQuotedBytes = 60;

// `text` cut to at most `max` bytes, never inside a UTF-8 sequence, with "…" where it was cut.
std::string Excerpt(std::string_view text, size_t max = MaxQuotedBytes);
// An object path "A/B/C" with each name cut like that.
std::string ExcerptPath(std::string_view path);

struct JsonProblem {
    enum class Kind {
        Syntax,  // not JSON at all
        TooDeep, // more than MaxJsonDepth levels
        Number,  // a number beyond a double's range
        Other,   // anything else the library refused
    };
    Kind kind = Kind::Syntax;
    TextPosition at;
    // The parser's own words with its position left out (syntax), the number as written (number).
    std::string detail;

    // "not valid JSON: ...", "nested deeper than 64 levels", "the number 1e400 is out of range".
    std::string What() const;
};

// A number as the float it is kept in, when it is one and that float is finite: 1e39 is a fine double
// but an infinite float, and 1e-46 a positive double but a float 0 (range checks go after this).
std::optional<float> FiniteFloat(const nlohmann::json& value);

// The document in `text`, or the problem with it. No exception of the JSON library escapes.
Result<nlohmann::json, JsonProblem> ParseJsonText(const std::string& text);

} // namespace Platform
