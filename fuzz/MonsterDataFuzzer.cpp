// A monster's data file as the game reads it: checked as an asset when a scene names it, then loaded,
// its looks resolved to sprites of the asset database.

#include "fuzz/Sandbox.h"
#include "fuzz/World.h"

#include "monster/MonsterInMenu.h"
#include "platform/scene/AssetDatabase.h"

#include <cmath>

namespace {
constexpr std::string_view DataFile = "monsters/fuzz.json";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    sandbox.WriteAsset(DataFile, data, size);
    Fuzzing::World world;
    Platform::AssetDatabase& assets = world.Assets();
    const std::string problem = assets.Check<Quillmere::MainMenu::MonsterInMenu>(DataFile);
    if (!problem.empty()) {
        Fuzzing::Require(problem.find(DataFile) != std::string::npos, "a rejected file's problem names it");
        return 0;
    }
    const auto& monster = *assets.Get<Quillmere::MainMenu::MonsterInMenu>(DataFile);
    Fuzzing::Require(monster.notShaved != nullptr && monster.shavedUnhappy != nullptr && monster.shavedHappy != nullptr,
                     "a loaded monster has its three looks");
    const auto& p = monster.positionToSpawn;
    Fuzzing::Require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "the spawn position is finite");
    return 0;
}
