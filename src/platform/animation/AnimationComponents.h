#pragma once

#include "platform/animation/AnimationClip.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace Platform {

class AssetDatabase;
class ComponentRegistry;

// The animation component scene files may name: "Animation".
void RegisterAnimationComponents(ComponentRegistry& registry);
// .json files under assets/ as "animation clip" assets; a broken clip is rejected with the place of
// the problem in the file.
void RegisterAnimationAssets(AssetDatabase& assets);

// For the scene check of a component that plays an Animation: the default clip that the described
// Animation's settings name ("_clip"), read from its file without loading it into `assets`, so a
// background load may call it. None when the settings name no clip or the clip does not read (the
// Animation's own check reports that). The clip's path is the one the settings give.
std::optional<AnimationClip> DescribedDefaultClip(AssetDatabase& assets, const nlohmann::json& animationSettings);

} // namespace Platform
