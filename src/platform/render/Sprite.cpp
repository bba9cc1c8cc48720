#include "platform/render/Sprite.h"

#include "platform/core/FloatChars.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace Platform {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::optional<float> ParseNumber(std::string_view s, std::string_view* rest = nullptr) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    float value = 0;
    const auto [end, ec] = FloatFromChars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end == s.data()) {
        return std::nullopt;
    }
    if (rest != nullptr) {
        *rest = s.substr(static_cast<size_t>(end - s.data()));
    }
    return value;
}

// An SVG length in CSS pixels; nothing for relative units (%, em), which need a context we lack.
std::optional<float> ParseLength(std::string_view text) {
    std::string_view unit;
    const auto value = ParseNumber(text, &unit);
    if (!value) {
        return std::nullopt;
    }
    static const std::map<std::string, float> PixelsPer{
        {"", 1.0f},    {"px", 1.0f},          {"pt", 96.0f / 72.0f}, {"pc", 16.0f},
        {"in", 96.0f}, {"cm", 96.0f / 2.54f}, {"mm", 96.0f / 25.4f}};
    const auto it = PixelsPer.find(Lower(std::string(Trim(unit))));
    if (it == PixelsPer.end()) {
        return std::nullopt;
    }
    return *value * it->second;
}

// Skips the prolog, comments, processing instructions and the doctype; returns the first element's
// attributes, or the problem.
std::string RootElement(const std::string& text, std::string& name,
                        std::map<std::string, std::string>& attributes) {
    size_t i = 0;
    // A UTF-8 byte order mark.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        i = 3;
    }
    while (true) {
        while (i < text.size() && IsSpace(text[i])) {
            ++i;
        }
        if (i >= text.size() || text[i] != '<') {
            return "no root element";
        }
        if (text.compare(i, 4, "<!--") == 0) {
            const size_t end = text.find("-->", i + 4);
            if (end == std::string::npos) {
                return "an unterminated comment";
            }
            i = end + 3;
        } else if (text.compare(i, 2, "<?") == 0) {
            const size_t end = text.find("?>", i + 2);
            if (end == std::string::npos) {
                return "an unterminated processing instruction";
            }
            i = end + 2;
        } else if (text.compare(i, 2, "<!") == 0) {
            // A doctype, possibly with an internal subset in brackets.
            int depth = 0;
            size_t j = i + 2;
            for (; j < text.size(); ++j) {
                if (text[j] == '[') {
                    ++depth;
                } else if (text[j] == ']') {
                    --depth;
                } else if (text[j] == '>' && depth <= 0) {
                    break;
                }
            }
            if (j >= text.size()) {
                return "an unterminated doctype";
            }
            i = j + 1;
        } else {
            break;
        }
    }
    size_t j = i + 1;
    while (j < text.size() && !IsSpace(text[j]) && text[j] != '>' && text[j] != '/') {
        ++j;
    }
    name = text.substr(i + 1, j - i - 1);
    while (true) {
        while (j < text.size() && IsSpace(text[j])) {
            ++j;
        }
        if (j >= text.size()) {
            return "an unterminated <" + name + "> tag";
        }
        if (text[j] == '>' || text[j] == '/') {
            return {};
        }
        const size_t nameStart = j;
        while (j < text.size() && !IsSpace(text[j]) && text[j] != '=' && text[j] != '>') {
            ++j;
        }
        const std::string attribute = text.substr(nameStart, j - nameStart);
        while (j < text.size() && IsSpace(text[j])) {
            ++j;
        }
        if (j >= text.size() || text[j] != '=') {
            return "attribute '" + attribute + "' has no value";
        }
        ++j;
        while (j < text.size() && IsSpace(text[j])) {
            ++j;
        }
        if (j >= text.size() || (text[j] != '"' && text[j] != '\'')) {
            return "attribute '" + attribute + "' has no quoted value";
        }
        const char quote = text[j];
        const size_t end = text.find(quote, j + 1);
        if (end == std::string::npos) {
            return "attribute '" + attribute + "' has an unterminated value";
        }
        attributes[attribute] = text.substr(j + 1, end - j - 1);
        j = end + 1;
    }
}

std::string ReadSvgSize(const std::string& text, float& width, float& height) {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string problem = RootElement(text, name, attributes);
    if (!problem.empty()) {
        return "not an SVG file: " + problem;
    }
    const size_t colon = name.find(':');
    if ((colon == std::string::npos ? name : name.substr(colon + 1)) != "svg") {
        return "not an SVG file: the root element is <" + name + ">, not <svg>";
    }
    std::optional<float> w;
    std::optional<float> h;
    if (auto it = attributes.find("width"); it != attributes.end()) {
        w = ParseLength(it->second);
    }
    if (auto it = attributes.find("height"); it != attributes.end()) {
        h = ParseLength(it->second);
    }
    std::optional<Vector2> box;
    if (auto it = attributes.find("viewBox"); it != attributes.end()) {
        std::string list = it->second;
        std::replace(list.begin(), list.end(), ',', ' ');
        std::array<float, 4> v{};
        std::string_view rest = list;
        bool ok = true;
        for (float& n : v) {
            const auto parsed = ParseNumber(rest, &rest);
            ok = ok && parsed.has_value();
            n = parsed.value_or(0);
        }
        if (ok && Trim(rest).empty() && v[2] > 0 && v[3] > 0) {
            box = Vector2{v[2], v[3]};
        }
    }
    // One side given: the other follows the viewBox's proportions.
    if (w && !h && box) {
        h = *w * box->y / box->x;
    } else if (h && !w && box) {
        w = *h * box->x / box->y;
    } else if (!w && !h && box) {
        w = box->x;
        h = box->y;
    }
    if (!w || !h) {
        return "the <svg> element has no usable width and height (absolute lengths) nor a viewBox";
    }
    if (*w <= 0 || *h <= 0) {
        return "the <svg> element's size is not positive";
    }
    width = *w;
    height = *h;
    return {};
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    }
    return v;
}

std::string ReadPngSize(const std::string& bytes, float& width, float& height) {
    static constexpr std::string_view Signature{"\x89PNG\r\n\x1a\n", 8};
    if (bytes.size() < 8 || std::string_view(bytes).substr(0, 8) != Signature) {
        return "not a PNG file: the signature is missing";
    }
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) {
        return "the PNG file has no IHDR header";
    }
    const uint32_t w = BigEndian(bytes, 16);
    const uint32_t h = BigEndian(bytes, 20);
    if (w == 0 || h == 0) {
        return "the PNG file's size is zero";
    }
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return {};
}

} // namespace

std::string ReadSpriteSize(const std::filesystem::path& file, float& width, float& height) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot be read";
    }
    // Read whole at its size: byte by byte through the stream's iterators cost more than the parse.
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string bytes = std::move(whole).str();
    if (bytes.empty()) {
        return "the file is empty";
    }
    if (Lower(file.extension().string()) == ".png") {
        return ReadPngSize(bytes, width, height);
    }
    return ReadSvgSize(bytes, width, height);
}

} // namespace Platform
