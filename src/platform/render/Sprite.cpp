#include "platform/render/Sprite.h"

#include "platform/scene/SvgCheck.h"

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

Result<Vector2> ReadSpriteSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{"cannot be read"};
    }
    // Read whole at its size: byte by byte through the stream's iterators cost more than the parse.
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string bytes = std::move(whole).str();
    if (bytes.empty()) {
        return Failure{"the file is empty"};
    }
    Vector2 size;
    const std::string problem = Lower(file.extension().string()) == ".png" ? ReadPngSize(bytes, size.x, size.y)
                                                                           : CheckSvg(bytes, size.x, size.y);
    if (!problem.empty()) {
        return Failure{problem};
    }
    return size;
}

} // namespace Platform
