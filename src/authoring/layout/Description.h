#pragma once

#include "authoring/layout/Kit.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace Quillmere::Authoring::LayoutParts {

// World units kept clear between the outline and the hairs, unless a description says otherwise: the
// nearer the ring a hair grows, the likelier a clumsy landing on the border while cutting it.
inline constexpr double kDefaultMargin = 0.3;
inline constexpr double kLeastMargin = 0.15; // a hair nearer would lie under the ring's pieces
inline constexpr double kMostMargin = 1.0;
inline constexpr double kLeastGap = 8; // picture pixels between neighbouring hairs
inline constexpr int kMostHairs = 400;
inline constexpr int kMostInsects = kMostHairs;
inline constexpr int kMostTufts = kMostHairs / 2; // a root and a hair hung on it
// A spur this many pieces deep reaches 4 units in: past the middle of any face.
inline constexpr int kMostSpurDepth = 10;

// A border piece reaching in from the ring: where along the outline (0..1 from the top), how many deep.
struct Spur {
    double at;
    int depth;
};

struct Description {
    std::string root;
    uint32_t seed = 0;
    std::string character;
    double gap = 0;
    double margin = kDefaultMargin;
    std::set<std::string> zones;
    int insects = 0;
    std::vector<Spur> spurs;
    int tufts = 0;
    std::vector<double> weights; // by the kit's kinds, in their order
};

// The description `name` (relative to `root`) against its kit. Throws LayoutError naming the file and
// the setting.
Description ReadDescription(const std::filesystem::path& root, const std::string& name, const Kit& kit);

} // namespace Quillmere::Authoring::LayoutParts
