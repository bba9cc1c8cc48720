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
    // The check reads the size, which is all a sprite holds: the scene's build takes it from there.
    assets.RegisterType<Sprite>({".svg", ".png"}, [](const std::filesystem::path& file, std::string& problem) {
        const Result<Vector2> size = ReadSpriteSize(file);
        if (!size) {
            problem = size.Error();
            return std::shared_ptr<Sprite>();
        }
        auto sprite = std::make_shared<Sprite>();
        sprite->path = file;
        sprite->pixelWidth = size->x;
        sprite->pixelHeight = size->y;
        return sprite;
    });
}

} // namespace Platform
