#pragma once

namespace Platform {

class AssetDatabase;
class ComponentRegistry;

// The renderer component types, under the names scene files use: SpriteRenderer, LineRenderer,
// TrailRenderer.
void RegisterRenderComponents(ComponentRegistry& registry);

// The sprite asset type (.svg, .png). Safe to call again: the last registration stands.
void RegisterRenderAssets(AssetDatabase& assets);

} // namespace Platform
