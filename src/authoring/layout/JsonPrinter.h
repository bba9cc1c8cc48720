#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Quillmere::Authoring::LayoutParts {

using Json = nlohmann::ordered_json;

// A number as written: whole numbers stay whole, others are rounded to three places.
Json R3(const Json& v);
Json R3(double v);

// The shortest text that reads back as the same number, whole ones with ".0" as the files have them.
std::string NumberText(double v);

// The template's text as the shipped files have it: one space of indentation a level; short lists of
// plain values and lists of such lists on one line.
std::string Dump(const Json& v, int depth = 0);

} // namespace Quillmere::Authoring::LayoutParts
