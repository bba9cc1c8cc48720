/*
 * Counts updates and puts the next sprite on the image each time the count reaches
 * `spritePerFrame`. Awake fetches the image once, and `frame` and `index` carry the place in the
 * list between updates.
 */
#include "effects/ImageAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"

namespace Quillmere::MainMenu {

void ImageAnimation::Declare(Platform::ComponentDeclaration<ImageAnimation>& d) {
    d.Field("sprites", &ImageAnimation::sprites);
    d.Field("spritePerFrame", &ImageAnimation::spritePerFrame);
    d.Field("loop", &ImageAnimation::loop);
    d.Field("destroyOnEnd", &ImageAnimation::destroyOnEnd);
    d.Requires<Platform::Image>();
}

void ImageAnimation::Awake() { image = GetGameObject().GetComponent<Platform::Image>(); }

void ImageAnimation::Update() {
    const auto count = static_cast<int32_t>(sprites.size());
    // A finished single pass rests with the index one past the end, which leaves the last sprite
    // showing.
    if (!loop && index == count) {
        return;
    }
    // With the default of 6, the first sprite is set on the sixth update; until then the image
    // keeps its own.
    if (++frame < spritePerFrame) {
        return;
    }
    if (count == 0) {
        // Nothing to show; an empty list changes nothing.
        frame = 0;
        return;
    }
    image->SetSprite(sprites[static_cast<size_t>(index)]);
    frame = 0;
    ++index;
    if (index == count) {
        if (loop) {
            index = 0;
        }
        // Tested for loops too, so a looping object with this flag goes after its first pass.
        if (destroyOnEnd) {
            GetScene().Destroy(GetGameObject());
        }
    }
}

} // namespace Quillmere::MainMenu
