#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace Quillmere::Authoring::LayoutParts {

using Json = nlohmann::ordered_json;

// The settings of one file, each refusal naming the file and the setting: "FILE: 'where.key': what".
struct Reader {
    std::string file;

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const;
    const Json& At(const Json& o, const std::string& key, const std::string& where) const;
    // A number the game's float fields hold.
    double Number(const Json& o, const std::string& key, const std::string& where = {}) const;
    // A whole number from `least` to `most`; `what` goes after "must be a whole number" when refused.
    int Whole(const Json& o, const std::string& key, int least, int most, const std::string& what = {},
              const std::string& where = {}) const;
    std::string Text(const Json& o, const std::string& key, const std::string& where = {}) const;
    // A list of `n` numbers (any count when n is 0).
    std::vector<double> Numbers(const Json& v, const std::string& where, size_t n) const;
    const Json& Vector(const Json& o, const std::string& key, size_t n, const std::string& where = {}) const;
};

// The document in `text`, keys in their written order; read as the game reads its files, so a number
// beyond a double or a nesting too deep is refused with the others. Throws LayoutError naming `name`
// and the line and column.
Json ParseSettings(const std::string& text, const std::string& name);
// The file `name` under `root` as a document, as ParseSettings reads it.
Json ReadJson(const std::filesystem::path& root, const std::string& name);

} // namespace Quillmere::Authoring::LayoutParts
