#pragma once

namespace Platform {

class AssetDatabase;
class ComponentRegistry;

// The animation component scene files may name: "Animation".
void RegisterAnimationComponents(ComponentRegistry& registry);
// .json files under assets/ as "animation clip" assets; a broken clip is rejected with the place of
// the problem in the file.
void RegisterAnimationAssets(AssetDatabase& assets);

} // namespace Platform
