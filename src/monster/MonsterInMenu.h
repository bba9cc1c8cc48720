#pragma once

#include "platform/core/Math.h"
#include "platform/scene/AssetDatabase.h"

namespace Platform {
struct Sprite;
} // namespace Platform

namespace Quillmere::MainMenu {

// One monster's three looks and where the level's copy of it is made. A JSON file under assets/
// (`monsters/<name>.json`), named by path from MonsterView's `_data`:
//   {"notShaved": "art/first_unshaved.svg", "shavedUnhappy": "art/first_shaved.svg",
//    "shavedHappy": "art/first_happy.svg", "positionToSpawn": [0, 0.7, 0]}
// Every key is required and no other is allowed ("$comment" aside); each look is a sprite that must
// exist, the position [x, y] or [x, y, z] (z 0 when left out). The sprites are the asset database's,
// alive as long as it is.
struct MonsterInMenu {
    const Platform::Sprite* notShaved = nullptr;
    const Platform::Sprite* shavedUnhappy = nullptr;
    const Platform::Sprite* shavedHappy = nullptr;
    Platform::Vector3 positionToSpawn{};
};

// The "monster data" asset type (.json). A file that does not read is refused with the key at fault
// ("\"shavedHappy\": asset 'art/x.svg' does not exist under assets/") or the line and column of bad
// JSON. Needs the sprite type registered first; `assets` must outlive its loaded data.
void RegisterMonsterInMenuAsset(Platform::AssetDatabase& assets);

} // namespace Quillmere::MainMenu

template <>
struct Platform::AssetTraits<Quillmere::MainMenu::MonsterInMenu> {
    static constexpr const char* Name = "monster data";
};
