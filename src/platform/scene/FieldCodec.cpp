/*
 * Turns JSON into colours, layers and layer masks and back, and words the descriptions of bad
 * values that the error messages use. Validate comes first and reports through its context; Read
 * then relies on the value having passed and reports nothing itself. Layers and masks share
 * Resolve, where -1 stands for "no such layer", so a list of layers is checked and read element by
 * element with the same rules as a single layer. Write goes the other way and prefers layer names
 * to numbers.
 */
#include "platform/scene/FieldCodec.h"

#include "platform/json/JsonText.h"


#include <cctype>
#include <cstdlib>
#include <memory>

namespace Platform {

// Keeps messages short: strings go through Excerpt and a list is given only by its length, so [1,
// 2] becomes "a list of 2".
std::string DescribeJson(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "the number " + value.dump();
    case Json::value_t::string:
        return "the string \"" + Excerpt(value.get<std::string>()) + "\"";
    case Json::value_t::array:
        return "a list of " + std::to_string(value.size());
    case Json::value_t::object:
        return "an object";
    default:
        return "an unreadable value";
    }
}

// Looks one level deep and stops at the first offender, so [1, 1e39, 1e40] names only 1e39.
// Anything that is not a number counts as no problem here, which is why callers check the type or
// shape first.
std::string Detail::FloatRangeProblem(const Json& v) {
    const auto problem = [](const Json& number) {
        return number.is_number() && !FiniteFloat(number)
                   ? "the number " + Excerpt(number.dump()) + " is beyond what a float holds"
                   : std::string();
    };
    if (!v.is_array()) {
        return problem(v);
    }
    for (const Json& number : v) {
        if (std::string found = problem(number); !found.empty()) {
            return found;
        }
    }
    return {};
}

bool FieldCodec<Color>::ParseHex(const std::string& s, Color& out) {
    // The length test comes first so that s[0] exists, and it leaves an even number of digits, so
    // s[i + 1] below stays inside the string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
        return false;
    }
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        // strtol alone would take a sign or a space as part of the number.
        if (!std::isxdigit(static_cast<unsigned char>(s[i])) || !std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
            return false;
        }
        const long v = std::strtol(s.substr(i, 2).c_str(), nullptr, 16);
        channels[k] = static_cast<float>(v) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

void FieldCodec<Color>::Validate(const Json& v, ValidationContext& c) {
    Color ignored;
    if (v.is_string() && ParseHex(v.get<std::string>(), ignored)) {
        return;
    }
    if (Detail::NumberArray(v, 3, 4)) {
        for (const auto& e : v) {
            // These bounds also keep each channel finite as a float, so no separate range check is
            // needed. Only the first bad channel is reported.
            if (e.get<double>() < 0 || e.get<double>() > 1) {
                c.Error("colour channels go from 0 to 1, found " + e.dump());
                return;
            }
        }
        return;
    }
    // Malformed hex text and lists of the wrong length or element type end up here too.
    c.Error("expected [r, g, b], [r, g, b, a] or \"#rrggbb(aa)\", found " + DescribeJson(v));
}

void FieldCodec<Color>::Read(Color& out, const Json& v, const BuildContext&) {
    if (v.is_string()) {
        // The result can be ignored because Validate accepted the same text with the same parser.
        ParseHex(v.get<std::string>(), out);
        return;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f};
}

// A whole number must be written as an integer: 3 is a layer, 3.0 is not and gives -1.
int FieldCodec<Layer>::Resolve(const Json& v, const Project& project) {
    if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        return n >= 0 && n <= 31 ? static_cast<int>(n) : -1;
    }
    if (v.is_string()) {
        return project.LayerByName(v.get<std::string>()).value_or(-1);
    }
    return -1;
}

void FieldCodec<Layer>::Validate(const Json& v, ValidationContext& c) {
    if (Resolve(v, c.GetProject()) < 0) {
        c.Error("expected a layer name from project.json or a number 0..31, found " + DescribeJson(v));
    }
}

void FieldCodec<Layer>::Read(Layer& out, const Json& v, const BuildContext& b) {
    out.value = Resolve(v, b.Assets().GetProject());
}

void FieldCodec<LayerMask>::Validate(const Json& v, ValidationContext& c) {
    // Accepts both the signed and the unsigned spelling of 32 bits: -1 and 4294967295 each mean
    // every layer.
    if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= UINT32_MAX) {
        return;
    }
    if (v.is_array()) {
        for (const auto& e : v) {
            FieldCodec<Layer>::Validate(e, c);
        }
        return;
    }
    c.Error("expected a list of layers or a mask value, found " + DescribeJson(v));
}

void FieldCodec<LayerMask>::Read(LayerMask& out, const Json& v, const BuildContext& b) {
    if (v.is_number_integer()) {
        // Going through uint32_t keeps the low 32 bits, so 4294967295 is stored as -1, the same
        // mask as -1 itself.
        out.value = static_cast<int32_t>(static_cast<uint32_t>(v.get<int64_t>()));
        return;
    }
    uint32_t bits = 0;
    for (const auto& e : v) {
        // [0, 3] gives 1 | 8 = 9; a repeated layer changes nothing and an empty list gives 0.
        // Validate must have run, since shifting by Resolve's -1 would be undefined.
        bits |= 1u << FieldCodec<Layer>::Resolve(e, b.Assets().GetProject());
    }
    out.value = static_cast<int32_t>(bits);
}

} // namespace Platform

namespace Platform {

Json FloatJson(float value) {
    // fmt prints the shortest form that reads back as the same float; JSON keeps that text's double.
    return Json(std::stod(fmt::format("{}", value)));
}

Json FieldCodec<Layer>::Write(const Layer& in, const WriteContext& w) {
    // at() throws std::out_of_range for a value outside the name table. An unnamed layer falls
    // back to its number, which Resolve reads back.
    const std::string& name = w.GetProject().layerNames.at(static_cast<size_t>(in.value));
    return name.empty() ? Json(in.value) : Json(name);
}

Json FieldCodec<LayerMask>::Write(const LayerMask& in, const WriteContext& w) {
    Json out = Json::array();
    // The test runs on unsigned bits so that layer 31, the sign bit of the stored value, is
    // handled like the others. A mask of 9 is written as layers 0 and 3, even if it was read from
    // a plain number.
    const auto bits = static_cast<uint32_t>(in.value);
    for (int layer = 0; layer < 32; ++layer) {
        if ((bits >> layer) & 1u) {
            out.push_back(FieldCodec<Layer>::Write(Layer{layer}, w));
        }
    }
    return out;
}

} // namespace Platform
