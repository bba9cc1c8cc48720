#pragma once

namespace Platform {

class AssetDatabase;
class ComponentRegistry;

// Every component type and asset type of the engine layer: physics, renderers, cameras, sound, animation.
void RegisterPlatformComponents(ComponentRegistry& registry);
void RegisterPlatformAssets(AssetDatabase& assets);

} // namespace Platform
