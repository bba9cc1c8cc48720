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
            const Result<Vector2> size = ReadSpriteSize(file);
            return size ? std::string() : size.Error();
        },
        [](const std::filesystem::path& file) {
            const Result<Vector2> size = ReadSpriteSize(file);
            if (!size) {
                throw AssetError(file.string() + ": " + size.Error());
            }
            auto sprite = std::make_shared<Sprite>();
            sprite->path = file;
            sprite->pixelWidth = size->x;
            sprite->pixelHeight = size->y;
            return sprite;
        });
}

} // namespace Platform
