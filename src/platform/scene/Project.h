#pragma once

#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// assets/project.json: what the whole game shares. Loaded once at start-up.
//
//   {
//     "designResolution": [1080, 1920],
//     "fixedTimestep": 0.02,
//     "layers": { "Default": 0, "UI": 5, "Hair": 8 },
//     "ignoreCollisions": [["Hair", "Hair"]],
//     "scenes": ["scenes/Main.json"]
//   }
struct Project {
    std::filesystem::path assetsRoot;
    Vector2 designResolution{1080, 1920};
    float fixedTimestep = 0.02f;
    std::array<std::string, 32> layerNames{};
    // Bit b of row a is set when layers a and b collide; symmetric.
    std::array<uint32_t, 32> collisionMatrix{};
    std::vector<std::string> scenes;

    std::optional<int> LayerByName(const std::string& name) const;
    bool Collides(int a, int b) const { return (collisionMatrix.at(a) >> b) & 1u; }

    // Reads `assetsRoot/project.json`; throws std::runtime_error naming the file and the key.
    static Project Load(const std::filesystem::path& assetsRoot);
};

} // namespace Platform
