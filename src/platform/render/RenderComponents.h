#pragma once

namespace Platform {

class AssetDatabase;
class ComponentRegistry;

// The renderer and camera component types, under the names scene files use: SpriteRenderer,
// LineRenderer, TrailRenderer, Camera, VirtualCamera, CameraBrain.
void RegisterRenderComponents(ComponentRegistry& registry);

// The sprite asset type (.svg, .png). Safe to call again: the last registration stands.
void RegisterRenderAssets(AssetDatabase& assets);

} // namespace Platform
