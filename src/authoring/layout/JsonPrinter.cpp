/*
 * Writes Json values out as text, and rounds or formats the numbers that go into it. Dump picks a
 * printer by the kind of value; the object and array printers call Dump again for what they hold,
 * passing a depth one larger wherever they start a new line, and plain values end in Scalar. Keys
 * come out in the order they were added, since Json is nlohmann's ordered type.
 */
#include "authoring/layout/JsonPrinter.h"

#include "authoring/layout/Geometry.h"

#include <fmt/format.h>

#include <algorithm>

namespace Quillmere::Authoring::LayoutParts {

namespace {

// Lists of at most this many plain values go on one line.
constexpr size_t kMostOnOneLine = 4;

bool Plain(const Json& v) { return !v.is_object() && !v.is_array(); }

std::string Scalar(const Json& v) {
    if (v.is_number_float()) {
        return NumberText(v.get<double>());
    }
    return v.dump(-1, ' ', true);
}

std::string DumpObject(const Json& v, int depth) {
    if (v.empty()) {
        return "{}";
    }
    const std::string inner(static_cast<size_t>(depth + 1), ' ');
    std::string out = "{\n";
    bool first = true;
    for (const auto& [k, x] : v.items()) {
        out += (first ? "" : ",\n") + inner + Json(k).dump(-1, ' ', true) + ": " + Dump(x, depth + 1);
        first = false;
    }
    return out + "\n" + std::string(static_cast<size_t>(depth), ' ') + "}";
}

// The tests run from tightest to loosest. An empty list passes the first and prints as "[]"; [1,
// 2, 3, 4] stays on one line, while five numbers reach the last form, one to a line.
std::string DumpArray(const Json& v, int depth) {
    if (std::all_of(v.begin(), v.end(), Plain) && v.size() <= kMostOnOneLine) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            out += (i ? ", " : "") + Scalar(v[i]);
        }
        return out + "]";
    }
    if (std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_array() && std::all_of(x.begin(), x.end(), Plain); })) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            out += (i ? ", " : "") + Dump(v[i]);
        }
        return out + "]";
    }
    const std::string inner(static_cast<size_t>(depth + 1), ' ');
    std::string out = "[\n";
    for (size_t i = 0; i < v.size(); ++i) {
        out += (i ? ",\n" : "") + inner + Dump(v[i], depth + 1);
    }
    return out + "\n" + std::string(static_cast<size_t>(depth), ' ') + "]";
}

} // namespace

Json R3(const Json& v) { return v.is_number_float() ? Json(Round(v.get<double>(), 3)) : v; }
Json R3(double v) { return Round(v, 3); }

// 3.0 formats as "3" and becomes "3.0", so it reads back as a float. Text with a point or an
// exponent is left alone, and the "n" keeps "nan" and "inf" from gaining a ".0".
std::string NumberText(double v) {
    std::string s = fmt::format("{}", v);
    if (s.find_first_of(".eEn") == std::string::npos) {
        s += ".0";
    }
    return s;
}

std::string Dump(const Json& v, int depth) {
    if (v.is_object()) {
        return DumpObject(v, depth);
    }
    if (v.is_array()) {
        return DumpArray(v, depth);
    }
    return Scalar(v);
}

} // namespace Quillmere::Authoring::LayoutParts
