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

Result<AnimationClip> ReadClip(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{"cannot be read"};
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseAnimationClip(text.str());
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
            const Result<AnimationClip> clip = ReadClip(file);
            return clip ? std::string() : clip.Error();
        },
        [root](const fs::path& file) {
            Result<AnimationClip> read = ReadClip(file);
            if (!read) {
                throw AssetError("asset '" + file.string() + "': " + read.Error());
            }
            auto clip = std::make_shared<AnimationClip>(std::move(read).Value());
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
    Result<AnimationClip> read = ReadClip(resolved);
    if (!read) {
        return std::nullopt;
    }
    AnimationClip clip = std::move(read).Value();
    clip.path = relative;
    clip.name = fs::path(relative).stem().string();
    return clip;
}

} // namespace Platform
