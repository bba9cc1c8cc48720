#pragma once

#include "platform/animation/Animation.h"

#include "effects/AppearingTextFX.h"

namespace Quillmere::MainMenu::Presentation {

// While shown, the caption plays the default clip of `_blinking` (a blink, authored in the scene);
// the clip never starts by itself, and a hide stops it.
class AnimatedTextFX final : public AppearingTextFX {
public:
    static void Declare(Platform::ComponentDeclaration<AnimatedTextFX>& d);

protected:
    void Initialize(Platform::Text& /*text*/) override { _blinking->SetPlayAutomatically(false); }
    void OnShown() override { _blinking->Play(); }
    void OnHide() override { _blinking->Stop(); }

private:
    Platform::Ref<Platform::Animation> _blinking;
};

} // namespace Quillmere::MainMenu::Presentation
