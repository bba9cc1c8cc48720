/*
 * Reads JSON settings and hands out checked values, refusing bad ones with a LayoutError that
 * names the file. ReadJson loads a file and passes its text to ParseSettings, which checks it with
 * the platform's parser before building the key-ordered document. Reader then takes values out of
 * that document: At finds a key, Number and Text check its type, and Whole and Vector build on
 * Number and Numbers. Refusals from Reader go through Fail, which never returns, so code after a
 * failed check can rely on the value.
 */
#include "authoring/layout/Settings.h"

#include "authoring/layout/LevelLayout.h"
#include "platform/json/JsonText.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace Quillmere::Authoring::LayoutParts {

namespace {

// An empty `where` means the top level: "" and "gap" give "gap", while "zones" and "gap" give
// "zones.gap".
std::string Joined(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

// Why the number does not fit the float the game keeps it in; empty when it does.
std::string FloatProblem(const Json& v) {
    if (Platform::FiniteFloat(nlohmann::json(v))) {
        return {};
    }
    return "the number " + Platform::Excerpt(v.dump()) + " is beyond what a float holds";
}

} // namespace

void Reader::Fail(const std::string& where, const std::string& what) const {
    throw LayoutError(file + ": '" + where + "': " + what);
}

// The result refers into `o`, so `o` must outlive it. An `o` that is not an object is reported as
// a missing key too.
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
    if (const std::string problem = FloatProblem(v); !problem.empty()) {
        Fail(Joined(where, key), problem);
    }
    return v.get<double>();
}

int Reader::Whole(const Json& o, const std::string& key, int least, int most, const std::string& what,
                  const std::string& where) const {
    const double n = Number(o, key, where);
    // 3.0 passes and 3.5 does not, since its floor is 3. The range check comes before the cast
    // below, so the value is known to fit an int by then.
    if (n < least || n > most || n != std::floor(n)) {
        Fail(Joined(where, key), fmt::format("must be a whole number{} from {} to {}", what, least, most));
    }
    return static_cast<int>(n);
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
        if (const std::string problem = FloatProblem(x); !problem.empty()) {
            Fail(where, problem);
        }
        out.push_back(x.get<double>());
    }
    return out;
}

// Numbers runs only for its checks and its doubles are dropped; the caller gets the document's own
// list, again by reference into `o`.
const Json& Reader::Vector(const Json& o, const std::string& key, size_t n, const std::string& where) const {
    const Json& v = At(o, key, where);
    Numbers(v, Joined(where, key), n);
    return v;
}

Json ParseSettings(const std::string& text, const std::string& name) {
    if (const auto parsed = Platform::ParseJsonText(text); !parsed) {
        const Platform::JsonProblem& problem = parsed.Error();
        throw LayoutError(fmt::format("{}: line {}, column {}: {}", name, problem.at.line, problem.at.column, problem.What()));
    }
    // The same text again, for the order of its keys: the kit's hair kinds are weighed in that order.
    return Json::parse(text);
}

Json ReadJson(const std::filesystem::path& root, const std::string& name) {
    // Binary mode keeps the bytes as they are on disk, with no line-ending translation before they
    // are parsed.
    std::ifstream in(root / name, std::ios::binary);
    if (!in) {
        throw LayoutError(name + ": cannot be read");
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseSettings(text.str(), name);
}

} // namespace Quillmere::Authoring::LayoutParts
