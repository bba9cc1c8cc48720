#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmere::Goal {

// Gives a rewarded piece one of its pictures at random when it starts.
class RandomRewardedShaveableSprite final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<RandomRewardedShaveableSprite>& d) {
        d.Field("_sprites", &RandomRewardedShaveableSprite::_sprites);
        d.Field("_sprite", &RandomRewardedShaveableSprite::_sprite);
    }

protected:
    void Start() override;

private:
    std::vector<const Platform::Sprite*> _sprites;
    Platform::Ref<Platform::SpriteRenderer> _sprite;
};

} // namespace Quillmere::Goal
