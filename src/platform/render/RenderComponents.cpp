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
        auto sprite = std::make_shared<Sprite>();
        sprite->path = file;
        problem = ReadSpriteSize(file, sprite->pixelWidth, sprite->pixelHeight);
        return problem.empty() ? sprite : nullptr;
    });
}

} // namespace Platform
