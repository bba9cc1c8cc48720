#include "platform/render/RenderComponents.h"

#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"

#include <memory>

namespace Platform {

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<LineRenderer>("LineRenderer");
    registry.Register<TrailRenderer>("TrailRenderer");
}

void RegisterRenderAssets(AssetDatabase& assets) {
    assets.RegisterType<Sprite>(
        {".svg", ".png"},
        [](const std::filesystem::path& file) {
            float w = 0;
            float h = 0;
            return ReadSpriteSize(file, w, h);
        },
        [](const std::filesystem::path& file) {
            auto sprite = std::make_shared<Sprite>();
            sprite->path = file;
            const std::string problem = ReadSpriteSize(file, sprite->pixelWidth, sprite->pixelHeight);
            if (!problem.empty()) {
                throw AssetError(file.string() + ": " + problem);
            }
            return sprite;
        });
}

} // namespace Platform
