/*
 * Picks a random sprite from the configured list on start and puts it on the renderer; with an
 * empty list the renderer keeps its picture.
 */
#include "goal/RandomRewardedShaveableSprite.h"

#include "platform/core/Random.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::Goal {

void RandomRewardedShaveableSprite::Declare(Platform::ComponentDeclaration<RandomRewardedShaveableSprite>& d) {
    d.Field("_sprites", &RandomRewardedShaveableSprite::_sprites);
    d.Field("_sprite", &RandomRewardedShaveableSprite::_sprite);
}

void RandomRewardedShaveableSprite::Start() {
    if (_sprites.empty()) {
        return;
    }
    // The upper bound is exclusive: three sprites give index 0, 1 or 2.
    _sprite->SetSprite(_sprites[static_cast<size_t>(GetRandom().Range(0, static_cast<int32_t>(_sprites.size())))]);
}

} // namespace Quillmere::Goal
