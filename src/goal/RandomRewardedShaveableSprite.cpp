#include "goal/RandomRewardedShaveableSprite.h"

#include "platform/core/Random.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmere::Goal {

void RandomRewardedShaveableSprite::Start() {
    if (_sprites.empty()) {
        return;
    }
    _sprite->SetSprite(_sprites[static_cast<size_t>(GetRandom().Range(0, static_cast<int32_t>(_sprites.size())))]);
}

} // namespace Quillmere::Goal
