#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class SpriteRenderer;
} // namespace Platform

namespace Quillmere::MainMenu::MonsterHighlightingGroup {

// Pulses the alpha of a sprite laid over the monster's beard for a given time on the game clock:
// |top × sin(t ÷ rate)|, so one pulse from 0 up and back lasts π × rate seconds, and 0 at the end.
// Nothing stops a pulse early; a second Highlight runs beside the first, and each writes 0 when it
// ends. A pulse is a sequence of this component: it ends with it, or when its object goes inactive.
class HighlightBeardFX final : public Platform::Component {
public:
    // The first frame of the pulse is written inside this call; with `time` 0 that is the whole pulse.
    void Highlight(float time);

    static void Declare(Platform::ComponentDeclaration<HighlightBeardFX>& d);

protected:
    void Start() override;

private:
    Platform::Sequence HighlightForTime(float time);
    void SetAlpha(float alpha);

    Platform::Ref<Platform::SpriteRenderer> _sprite;
    float _blinkRate = 0.75f;
    float _blinkHigherAlpha = 0.6f;
};

} // namespace Quillmere::MainMenu::MonsterHighlightingGroup
