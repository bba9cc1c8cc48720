#include "platform/json/JsonText.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace Platform {

using Json = nlohmann::json;

namespace {

// The text from `start` to `end`, a JSON number, as the nearest double; false when it is not one.
bool ReadDouble(const char* start, const char* end, double& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const auto r = std::from_chars(start, end, value);
    return r.ec == std::errc() && r.ptr == end;
#else
    // Without a floating-point from_chars (the browser build's C++ library): strtod, as the JSON
    // library itself reads numbers, in the C locale the game never changes. Longer texts go to it.
    std::array<char, 64> text{};
    const auto length = static_cast<size_t>(end - start);
    if (length >= text.size()) {
        return false;
    }
    std::memcpy(text.data(), start, length);
    char* stop = nullptr;
    errno = 0;
    value = std::strtod(text.data(), &stop);
    return errno == 0 && stop == text.data() + length;
#endif
}

// The byte of the first bracket that opens a level past MaxJsonDepth, outside strings; npos when none.
// Counted before parsing so that no reader ever meets the deep part.
size_t FirstTooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth) {
                return i;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string::npos;
}

// The library's message without its id and its own position, and with a long quote shortened:
// "syntax error while parsing value - invalid literal; last read: 'nope'".
std::string LibraryWords(std::string what) {
    if (what.starts_with("[json.exception.")) {
        const size_t id = what.find("] ");
        if (id != std::string::npos) {
            what.erase(0, id + 2);
        }
    }
    if (what.starts_with("parse error")) {
        const size_t column = what.find(", column ");
        const size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
        if (colon != std::string::npos) {
            what.erase(0, colon + 2);
        }
    }
    // The token read so far may be a whole string of the file.
    const size_t quote = what.find('\'');
    if (quote != std::string::npos && what.size() >= quote + 2 && what.back() == '\'') {
        const std::string quoted = what.substr(quote + 1, what.size() - quote - 2);
        what = what.substr(0, quote + 1) + Excerpt(quoted) + "'";
    }
    return what;
}

// Builds the document from the parser's events, like the library's own builder, but keeps the place
// of a failure, which the library's exceptions for numbers do not carry.
class DocumentBuilder {
public:
    DocumentBuilder(Json& root, const std::string& text, JsonProblem& problem)
        : _root(root), _text(text), _problem(problem) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(Json::number_integer_t value) { return Put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Put(value); }
    bool string(Json::string_t& value) { return Put(std::move(value)); }
    bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool key(Json::string_t& name) {
        _key = std::move(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t byte, const std::string& lastToken, const Json::exception& error) {
        _problem.detail = LibraryWords(error.what());
        if (dynamic_cast<const Json::parse_error*>(&error) != nullptr) {
            _problem.kind = JsonProblem::Kind::Syntax;
        } else if (error.id == 406) {
            _problem.kind = JsonProblem::Kind::Number;
            _problem.detail = Excerpt(lastToken);
        } else {
            _problem.kind = JsonProblem::Kind::Other;
        }
        // A number is reported once read whole: point at its first character.
        const size_t length = _problem.kind == JsonProblem::Kind::Number ? lastToken.size() : 1;
        _problem.at = PositionOfByte(_text, byte >= length ? byte - length + 1 : byte);
        return false;
    }

private:
    template <class V>
    bool Put(V&& value) {
        Place(Json(std::forward<V>(value)));
        return true;
    }
    bool Open(Json&& container) {
        _open.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        _open.pop_back();
        return true;
    }
    Json* Place(Json&& value) {
        if (_open.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Json& parent = *_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A key given twice keeps its last value, as the library's own builder does.
        Json& slot = parent[_key];
        slot = std::move(value);
        return &slot;
    }

    Json& _root;
    const std::string& _text;
    JsonProblem& _problem;
    std::vector<Json*> _open;
    Json::string_t _key;
};


// The common case, several times faster than the library's parser: a document with nothing unusual
// in it is read straight into the values the library would build from it, the same types and numbers.
// At anything else (a syntax error, nesting past MaxJsonDepth, a number no double holds, a byte order
// mark, bytes that are not UTF-8) it gives up, and the library reads the text again: its words and
// places are what a player or an author is told.
class FastReader {
public:
    explicit FastReader(std::string_view text) : _p(text.data()), _end(text.data() + text.size()) {}

    bool Document(Json& out) {
        SkipSpace();
        if (!Value(out, 0)) {
            return false;
        }
        SkipSpace();
        return _p == _end;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void SkipSpace() {
        while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) {
            ++_p;
        }
    }

    bool Value(Json& out, int depth) {
        if (_p == _end) {
            return false;
        }
        switch (*_p) {
        case '{':
            return Object(out, depth + 1);
        case '[':
            return Array(out, depth + 1);
        case '"': {
            std::string text;
            if (!String(text)) {
                return false;
            }
            out = std::move(text);
            return true;
        }
        case 't':
            return Word("true", out, Json(true));
        case 'f':
            return Word("false", out, Json(false));
        case 'n':
            return Word("null", out, Json(nullptr));
        default:
            return Number(out);
        }
    }

    bool Word(std::string_view word, Json& out, Json value) {
        if (static_cast<size_t>(_end - _p) < word.size() || std::string_view(_p, word.size()) != word) {
            return false;
        }
        _p += word.size();
        out = std::move(value);
        return true;
    }

    bool Object(Json& out, int depth) {
        if (depth > MaxJsonDepth) {
            return false;
        }
        ++_p;
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        SkipSpace();
        if (_p != _end && *_p == '}') {
            ++_p;
            return true;
        }
        for (;;) {
            SkipSpace();
            std::string key;
            if (_p == _end || *_p != '"' || !String(key)) {
                return false;
            }
            SkipSpace();
            if (_p == _end || *_p != ':') {
                return false;
            }
            ++_p;
            SkipSpace();
            // A key given twice keeps its last value, as the library's own builder does.
            if (!Value(members[std::move(key)], depth)) {
                return false;
            }
            SkipSpace();
            if (_p == _end) {
                return false;
            }
            if (*_p == ',') {
                ++_p;
            } else if (*_p == '}') {
                ++_p;
                return true;
            } else {
                return false;
            }
        }
    }

    bool Array(Json& out, int depth) {
        if (depth > MaxJsonDepth) {
            return false;
        }
        ++_p;
        // The elements wait on one stack shared by every level, so each list is allocated once, at its size.
        const size_t first = _items.size();
        SkipSpace();
        if (_p != _end && *_p == ']') {
            ++_p;
        } else {
            for (;;) {
                SkipSpace();
                // Not into the stack itself: an inner list grows it.
                Json item;
                if (!Value(item, depth)) {
                    return false;
                }
                _items.push_back(std::move(item));
                SkipSpace();
                if (_p == _end) {
                    return false;
                }
                if (*_p == ',') {
                    ++_p;
                } else if (*_p == ']') {
                    ++_p;
                    break;
                } else {
                    return false;
                }
            }
        }
        const auto from = _items.begin() + static_cast<std::ptrdiff_t>(first);
        Json::array_t items(std::make_move_iterator(from), std::make_move_iterator(_items.end()));
        _items.erase(from, _items.end());
        out = Json(std::move(items));
        return true;
    }

    bool String(std::string& out) {
        ++_p;
        const char* start = _p;
        while (_p != _end) {
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                out.assign(start, _p);
                ++_p;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x80) {
                break;
            }
            ++_p;
        }
        out.assign(start, _p);
        while (_p != _end) {
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                ++_p;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (!Escape(out)) {
                    return false;
                }
            } else if (c >= 0x80) {
                if (!Utf8(out)) {
                    return false;
                }
            } else {
                out.push_back(static_cast<char>(c));
                ++_p;
            }
        }
        return false;
    }

    bool Hex4(uint32_t& code) {
        if (_end - _p < 4) {
            return false;
        }
        code = 0;
        for (int i = 0; i < 4; ++i, ++_p) {
            const char c = *_p;
            const int digit = IsDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) {
                return false;
            }
            code = code * 16 + static_cast<uint32_t>(digit);
        }
        return true;
    }

    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    bool Escape(std::string& out) {
        if (_end - _p < 2) {
            return false;
        }
        const char e = _p[1];
        _p += 2;
        switch (e) {
        case '"':
        case '\\':
        case '/':
            out.push_back(e);
            return true;
        case 'b':
            out.push_back('\b');
            return true;
        case 'f':
            out.push_back('\f');
            return true;
        case 'n':
            out.push_back('\n');
            return true;
        case 'r':
            out.push_back('\r');
            return true;
        case 't':
            out.push_back('\t');
            return true;
        case 'u': {
            uint32_t code = 0;
            if (!Hex4(code)) {
                return false;
            }
            if (code >= 0xD800 && code <= 0xDBFF) {
                uint32_t low = 0;
                if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') {
                    return false;
                }
                _p += 2;
                if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                    return false;
                }
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                return false;
            }
            AppendUtf8(out, code);
            return true;
        }
        default:
            return false;
        }
    }

    // One well-formed UTF-8 sequence (no overlong forms, no surrogates, nothing past U+10FFFF).
    bool Utf8(std::string& out) {
        const auto byte = [this](size_t i) { return static_cast<unsigned char>(_p[i]); };
        const unsigned char lead = byte(0);
        size_t follow = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead == 0xE0) {
            follow = 2;
            low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            follow = 2;
        } else if (lead == 0xED) {
            follow = 2;
            high = 0x9F;
        } else if (lead == 0xF0) {
            follow = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            follow = 3;
        } else if (lead == 0xF4) {
            follow = 3;
            high = 0x8F;
        } else {
            return false;
        }
        if (static_cast<size_t>(_end - _p) <= follow) {
            return false;
        }
        for (size_t i = 1; i <= follow; ++i) {
            const unsigned char b = byte(i);
            if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) {
                return false;
            }
        }
        out.append(_p, follow + 1);
        _p += follow + 1;
        return true;
    }

    // JSON's grammar for numbers; as the library does, a whole number is unsigned unless it has a
    // minus, and one too big for 64 bits is read as a double.
    bool Number(Json& out) {
        const char* start = _p;
        const bool negative = *_p == '-';
        if (negative) {
            ++_p;
        }
        if (_p == _end) {
            return false;
        }
        if (*_p == '0') {
            ++_p;
        } else if (*_p >= '1' && *_p <= '9') {
            while (_p != _end && IsDigit(*_p)) {
                ++_p;
            }
        } else {
            return false;
        }
        bool whole = true;
        if (_p != _end && *_p == '.') {
            ++_p;
            if (_p == _end || !IsDigit(*_p)) {
                return false;
            }
            while (_p != _end && IsDigit(*_p)) {
                ++_p;
            }
            whole = false;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-')) {
                ++_p;
            }
            if (_p == _end || !IsDigit(*_p)) {
                return false;
            }
            while (_p != _end && IsDigit(*_p)) {
                ++_p;
            }
            whole = false;
        }
        if (whole) {
            if (negative) {
                int64_t value = 0;
                if (const auto r = std::from_chars(start, _p, value); r.ec == std::errc() && r.ptr == _p) {
                    out = value;
                    return true;
                }
            } else {
                uint64_t value = 0;
                if (const auto r = std::from_chars(start, _p, value); r.ec == std::errc() && r.ptr == _p) {
                    out = value;
                    return true;
                }
            }
        }
        double value = 0;
        if (!ReadDouble(start, _p, value) || !std::isfinite(value)) {
            return false;
        }
        out = value;
        return true;
    }

    const char* _p;
    const char* _end;
    std::vector<Json> _items;
};

} // namespace

std::string Excerpt(std::string_view text, size_t max) {
    if (text.size() <= max) {
        return std::string(text);
    }
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";
}

std::string ExcerptPath(std::string_view path) {
    std::string out;
    for (size_t from = 0;;) {
        const size_t slash = path.find('/', from);
        out += Excerpt(path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) {
            return out;
        }
        out += '/';
        from = slash + 1;
    }
}

std::optional<float> FiniteFloat(const Json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    const float f = value.get<float>();
    return std::isfinite(f) ? std::optional<float>(f) : std::nullopt;
}

std::string JsonProblem::What() const {
    switch (kind) {
    case Kind::Syntax:
        return "not valid JSON: " + detail;
    case Kind::TooDeep:
        return fmt::format("nested deeper than {} levels", MaxJsonDepth);
    case Kind::Number:
        return "the number " + detail + " is out of range";
    case Kind::Other:
        break;
    }
    return "cannot be read as JSON: " + detail;
}

Result<Json, JsonProblem> ParseJsonText(const std::string& text) {
    {
        Json document;
        if (FastReader(text).Document(document)) {
            return document;
        }
    }
    const size_t deep = FirstTooDeep(text);
    if (deep != std::string::npos) {
        return Failure{JsonProblem{JsonProblem::Kind::TooDeep, PositionOfByte(text, deep + 1), {}}};
    }
    Json document;
    JsonProblem problem;
    try {
        DocumentBuilder builder(document, text, problem);
        if (!Json::sax_parse(text, &builder)) {
            return Failure{problem};
        }
    } catch (const Json::exception& e) {
        return Failure{JsonProblem{JsonProblem::Kind::Other, {}, LibraryWords(e.what())}};
    }
    return document;
}

} // namespace Platform
