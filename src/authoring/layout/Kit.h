#pragma once

#include "authoring/layout/Geometry.h"
#include "authoring/layout/Settings.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quillmere::Authoring::LayoutParts {

// The kit beside the descriptions.
inline constexpr const char* kLayouts = "layouts";
inline constexpr const char* kKit = "characters.json";

// An eye in picture pixels: its middle and its radii.
struct Ellipse {
    double x, y, rx, ry;
};

struct Character {
    std::string name;
    std::string description;
    std::string data;
    std::string face, happy, highlight;
    Json facePosition;
    double faceScale = 1;
    std::vector<Ellipse> eyes;
    std::optional<P> nose;
    double mouthX = 0, mouthY = 0, mouthWidth = 0;
    P landing;
    Json hairColor;

    // The face picture's frame in the template.
    Frame FaceFrame() const { return {{facePosition[0].get<double>(), facePosition[1].get<double>()}, faceScale}; }
};

struct HairKind {
    std::string name;
    std::string sprite;
    Json collider;
};

struct Kit {
    std::vector<HairKind> kinds;
    Json insects;
    Json bubblePosition;
    Json bubbleScale;
    bool bubbleFlip = false;
    Json cameraPosition;
    Json cameraSize;
    std::vector<std::pair<Json, Json>> photos; // position, rotation
    std::map<std::string, Character> characters;
};

// The kit `name` (relative to `root`). Throws LayoutError naming the file and the setting.
Kit ReadKit(const std::filesystem::path& root, const std::string& name);

} // namespace Quillmere::Authoring::LayoutParts
