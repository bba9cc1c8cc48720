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
    double Number(const Json& o, const std::string& key, const std::string& where = {}) const;
    std::string Text(const Json& o, const std::string& key, const std::string& where = {}) const;
    // A list of `n` numbers (any count when n is 0).
    std::vector<double> Numbers(const Json& v, const std::string& where, size_t n) const;
    const Json& Vector(const Json& o, const std::string& key, size_t n, const std::string& where = {}) const;
};

// The file `name` under `root` as a document, keys in their written order.
Json ReadJson(const std::filesystem::path& root, const std::string& name);

} // namespace Quillmere::Authoring::LayoutParts
