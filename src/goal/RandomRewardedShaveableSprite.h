#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <vector>

namespace Platform {
struct Sprite;
class SpriteRenderer;
} // namespace Platform

namespace Quillmere::Goal {

// Gives a rewarded piece one of its pictures at random when it starts.
class RandomRewardedShaveableSprite final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<RandomRewardedShaveableSprite>& d);

protected:
    void Start() override;

private:
    std::vector<const Platform::Sprite*> _sprites;
    Platform::Ref<Platform::SpriteRenderer> _sprite;
};

} // namespace Quillmere::Goal
