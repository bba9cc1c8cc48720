#include "authoring/layout/Settings.h"

#include "authoring/layout/LevelLayout.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace Quillmere::Authoring::LayoutParts {

namespace {

std::string Joined(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

} // namespace

void Reader::Fail(const std::string& where, const std::string& what) const {
    throw LayoutError(file + ": '" + where + "': " + what);
}

const Json& Reader::At(const Json& o, const std::string& key, const std::string& where) const {
    if (!o.is_object() || !o.contains(key)) {
        Fail(Joined(where, key), "missing");
    }
    return o.at(key);
}

double Reader::Number(const Json& o, const std::string& key, const std::string& where) const {
    const Json& v = At(o, key, where);
    if (!v.is_number()) {
        Fail(Joined(where, key), "must be a number");
    }
    return v.get<double>();
}

std::string Reader::Text(const Json& o, const std::string& key, const std::string& where) const {
    const Json& v = At(o, key, where);
    if (!v.is_string()) {
        Fail(Joined(where, key), "must be text");
    }
    return v.get<std::string>();
}

std::vector<double> Reader::Numbers(const Json& v, const std::string& where, size_t n) const {
    if (!v.is_array() || (n != 0 && v.size() != n)) {
        Fail(where, n == 0 ? "must be a list of numbers" : fmt::format("must be a list of {} numbers", n));
    }
    std::vector<double> out;
    for (const auto& x : v) {
        if (!x.is_number()) {
            Fail(where, "must hold numbers only");
        }
        out.push_back(x.get<double>());
    }
    return out;
}

const Json& Reader::Vector(const Json& o, const std::string& key, size_t n, const std::string& where) const {
    const Json& v = At(o, key, where);
    Numbers(v, Joined(where, key), n);
    return v;
}

Json ReadJson(const std::filesystem::path& root, const std::string& name) {
    std::ifstream in(root / name, std::ios::binary);
    if (!in) {
        throw LayoutError(name + ": cannot be read");
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw LayoutError(name + ": not JSON: " + e.what());
    }
}

} // namespace Quillmere::Authoring::LayoutParts
