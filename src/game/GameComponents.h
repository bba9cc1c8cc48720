#pragma once

namespace Platform {
class AssetDatabase;
class ComponentRegistry;
} // namespace Platform

namespace Quillmere {

// Every component type of the game that scene and prefab files may name.
void RegisterGameComponents(Platform::ComponentRegistry& registry);
// Every asset type of the game that settings may name by path (the monsters' data). Goes after the
// engine's own types: its readers check the sprites they name.
void RegisterGameAssets(Platform::AssetDatabase& assets);

} // namespace Quillmere
