#include "platform/animation/AnimationComponents.h"

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace Platform {

namespace fs = std::filesystem;

namespace {

std::string ReadClip(const fs::path& file, AnimationClip& clip) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot be read";
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseAnimationClip(text.str(), clip);
}

} // namespace

void RegisterAnimationComponents(ComponentRegistry& registry) { registry.Register<Animation>("Animation"); }

void RegisterAnimationAssets(AssetDatabase& assets) {
    // The loader is handed the resolved file; clips are named by their path under assets/.
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(assets.Root(), ec);
    assets.RegisterType<AnimationClip>(
        {".json"},
        [](const fs::path& file) {
            AnimationClip clip;
            return ReadClip(file, clip);
        },
        [root](const fs::path& file) {
            auto clip = std::make_shared<AnimationClip>();
            const std::string problem = ReadClip(file, *clip);
            if (!problem.empty()) {
                throw AssetError("asset '" + file.string() + "': " + problem);
            }
            clip->path = file.lexically_relative(root).generic_string();
            clip->name = file.stem().string();
            return clip;
        });
}

std::optional<AnimationClip> DescribedDefaultClip(AssetDatabase& assets, const nlohmann::json& animationSettings) {
    const auto it = animationSettings.find("_clip");
    if (it == animationSettings.end() || !it->is_string()) {
        return std::nullopt;
    }
    const std::string relative = it->get<std::string>();
    fs::path resolved;
    if (!assets.CheckPath(relative, &resolved).empty()) {
        return std::nullopt;
    }
    AnimationClip clip;
    if (!ReadClip(resolved, clip).empty()) {
        return std::nullopt;
    }
    clip.path = relative;
    clip.name = fs::path(relative).stem().string();
    return clip;
}

} // namespace Platform
