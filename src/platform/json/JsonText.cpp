#include "platform/json/JsonText.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>
#include <vector>

namespace Platform {

using Json = nlohmann::json;

namespace {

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

std::optional<Json> ParseJsonText(const std::string& text, JsonProblem& problem) {
    const size_t deep = FirstTooDeep(text);
    if (deep != std::string::npos) {
        problem = JsonProblem{JsonProblem::Kind::TooDeep, PositionOfByte(text, deep + 1), {}};
        return std::nullopt;
    }
    Json document;
    try {
        DocumentBuilder builder(document, text, problem);
        if (!Json::sax_parse(text, &builder)) {
            return std::nullopt;
        }
    } catch (const Json::exception& e) {
        problem = JsonProblem{JsonProblem::Kind::Other, {}, LibraryWords(e.what())};
        return std::nullopt;
    }
    return document;
}

} // namespace Platform
