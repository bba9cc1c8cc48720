#include "platform/animation/AnimationClip.h"

#include "platform/scene/FieldCodec.h"
#include "platform/json/JsonText.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <utility>

namespace Platform {

namespace {

constexpr std::array<std::pair<std::string_view, AnimatedProperty>, 7> Properties{{
    {"alpha", AnimatedProperty::Alpha},
    {"scale.x", AnimatedProperty::ScaleX},
    {"scale.y", AnimatedProperty::ScaleY},
    {"scale.z", AnimatedProperty::ScaleZ},
    {"position.x", AnimatedProperty::PositionX},
    {"position.y", AnimatedProperty::PositionY},
    {"position.z", AnimatedProperty::PositionZ},
}};

// Shorter clips would make a looping one pass its events a billion times a second of play.
constexpr float MinLength = 0.001f;

// A number as the file wrote it, anything else by its kind.
std::string Found(const Json& v) {
    return v.is_number() ? v.dump() : DescribeJson(v);
}

// Thrown inside the parser only; ParseAnimationClip turns it into its answer.
struct Problem {
    std::string text;
};

void CheckKeys(const Json& object, std::initializer_list<std::string_view> known, const std::string& place) {
    for (const auto& [key, value] : object.items()) {
        if (key != "$comment" && std::find(known.begin(), known.end(), key) == known.end()) {
            std::string list;
            for (std::string_view k : known) {
                list += (list.empty() ? "\"" : ", \"") + std::string(k) + "\"";
            }
            throw Problem{fmt::format("{}unknown key \"{}\" (expected {})", place, Excerpt(key), list)};
        }
    }
}

AnimationCurve ReadCurve(const Json& j, const std::string& place) {
    if (!j.is_object()) {
        throw Problem{place + "expected {\"path\", \"property\", \"keys\"}, found " + DescribeJson(j)};
    }
    CheckKeys(j, {"path", "property", "keys"}, place);
    AnimationCurve curve;
    if (j.contains("path")) {
        if (!j["path"].is_string()) {
            throw Problem{place + "\"path\": expected a child path (a string), found " +
                          DescribeJson(j["path"])};
        }
        curve.path = j["path"].get<std::string>();
    }
    std::string names;
    for (const auto& [name, value] : Properties) {
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    if (!j.contains("property")) {
        throw Problem{place + "\"property\": missing (one of " + names + ")"};
    }
    const Json& property = j["property"];
    const auto it = std::find_if(Properties.begin(), Properties.end(), [&property](const auto& p) {
        return property.is_string() && p.first == property.get<std::string>();
    });
    if (it == Properties.end()) {
        throw Problem{
            place + "\"property\": expected one of " + names + ", found " +
            (property.is_string() ? "\"" + Excerpt(property.get<std::string>()) + "\"" : DescribeJson(property))};
    }
    curve.property = it->second;
    if (!j.contains("keys")) {
        throw Problem{place + "\"keys\": missing (a list of [time, value])"};
    }
    const Json& keys = j["keys"];
    if (!keys.is_array() || keys.empty()) {
        throw Problem{place + "\"keys\": expected a non-empty list of [time, value], found " +
                      DescribeJson(keys)};
    }
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string where = fmt::format("{}key {}: ", place, k + 1);
        const Json& key = keys[k];
        const bool pair = key.is_array() && key.size() == 2;
        const std::optional<float> time = pair ? FiniteFloat(key[0]) : std::nullopt;
        const std::optional<float> value = pair ? FiniteFloat(key[1]) : std::nullopt;
        if (!time || !value) {
            throw Problem{where + "expected [time, value] with two numbers a float holds, found " +
                          Excerpt(key.dump())};
        }
        const AnimationKey read{*time, *value};
        if (!curve.keys.empty() && read.time < curve.keys.back().time) {
            throw Problem{fmt::format("{}keys must be in time order: {} comes after {}", where,
                                      Excerpt(key[0].dump()), Excerpt(keys[k - 1][0].dump()))};
        }
        curve.keys.push_back(read);
    }
    return curve;
}

AnimationEvent ReadEvent(const Json& j, float length, const std::string& place) {
    if (!j.is_object()) {
        throw Problem{place + "expected {\"time\", \"function\"}, found " + DescribeJson(j)};
    }
    CheckKeys(j, {"time", "function"}, place);
    if (!j.contains("time")) {
        throw Problem{place + "\"time\": missing (seconds into the clip)"};
    }
    const Json& time = j["time"];
    const auto seconds = FiniteFloat(time);
    if (!seconds || *seconds < 0 || *seconds > length) {
        throw Problem{fmt::format("{}\"time\": expected seconds from 0 to the clip's length {}, found {}",
                                  place, length, Excerpt(Found(time)))};
    }
    if (!j.contains("function")) {
        throw Problem{place + "\"function\": missing (the name of the operation to call)"};
    }
    const Json& function = j["function"];
    if (!function.is_string() || function.get<std::string>().empty()) {
        throw Problem{place + "\"function\": expected the name of an operation (a non-empty string), found " +
                      (function.is_string() ? "an empty string" : DescribeJson(function))};
    }
    return AnimationEvent{*seconds, function.get<std::string>()};
}

AnimationClip ReadClip(const Json& doc) {
    if (!doc.is_object()) {
        throw Problem{"expected an object at the top, found " + DescribeJson(doc)};
    }
    CheckKeys(doc, {"length", "loop", "curves", "events"}, "");
    AnimationClip clip;
    if (!doc.contains("length")) {
        throw Problem{"\"length\": missing (a positive number of seconds)"};
    }
    const Json& length = doc["length"];
    // Checked as the float it is kept in: 1e-46 is a positive double but a float 0, 1e39 a float infinity.
    const auto seconds = FiniteFloat(length);
    if (!seconds || !(*seconds >= MinLength)) {
        throw Problem{fmt::format("\"length\": expected a positive number of seconds, at least {} and finite "
                                  "as a float, found {}",
                                  MinLength, Excerpt(Found(length)))};
    }
    clip.length = *seconds;
    if (doc.contains("loop")) {
        if (!doc["loop"].is_boolean()) {
            throw Problem{"\"loop\": expected true or false, found " + DescribeJson(doc["loop"])};
        }
        clip.loop = doc["loop"].get<bool>();
    }
    if (doc.contains("curves")) {
        const Json& curves = doc["curves"];
        if (!curves.is_array()) {
            throw Problem{"\"curves\": expected a list, found " + DescribeJson(curves)};
        }
        for (size_t i = 0; i < curves.size(); ++i) {
            clip.curves.push_back(ReadCurve(curves[i], fmt::format("curve {}: ", i + 1)));
        }
    }
    if (doc.contains("events")) {
        const Json& events = doc["events"];
        if (!events.is_array()) {
            throw Problem{"\"events\": expected a list, found " + DescribeJson(events)};
        }
        for (size_t i = 0; i < events.size(); ++i) {
            clip.events.push_back(ReadEvent(events[i], clip.length, fmt::format("event {}: ", i + 1)));
        }
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

} // namespace

std::string_view PropertyName(AnimatedProperty property) {
    for (const auto& [name, value] : Properties) {
        if (value == property) {
            return name;
        }
    }
    return "?";
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) {
        return 0;
    }
    // The first key after `time`: the segment ends there, and starts at the key before it.
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](float t, const AnimationKey& k) { return t < k.time; });
    if (after == keys.begin()) {
        return keys.front().value;
    }
    if (after == keys.end()) {
        return keys.back().value;
    }
    const AnimationKey& a = *(after - 1);
    const AnimationKey& b = *after;
    const float f = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

Result<AnimationClip> ParseAnimationClip(const std::string& text) {
    const Result<Json, JsonProblem> doc = ParseJsonText(text);
    if (!doc) {
        const JsonProblem& problem = doc.Error();
        return Failure{fmt::format("line {}, column {}: {}", problem.at.line, problem.at.column, problem.What())};
    }
    try {
        return ReadClip(*doc);
    } catch (const Problem& p) {
        return Failure{p.text};
    }
}

} // namespace Platform
