#pragma once

#include "effects/AppearingTextFX.h"

namespace Quillmere::MainMenu::Presentation {

// While shown, the caption gives a double pulse every `_interval` seconds: up by `_scaleDelta`,
// back half way, up again and home, each leg a quarter of `_duration`. A hide stops the loop where
// it stands, so the caption may keep an enlarged scale.
class ExpandingTextFX final : public AppearingTextFX {
public:
    static void Declare(Platform::ComponentDeclaration<ExpandingTextFX>& d);

protected:
    void Initialize(Platform::Text& text) override { _expandingText = &text; }
    void OnShown() override;
    void OnHide() override;

private:
    Platform::Sequence ExpandOverTime();

    float _interval = 0;
    float _duration = 0;
    float _scaleDelta = 0;
    Platform::Text* _expandingText = nullptr;
    Platform::SequenceHandle _expanding;
};

} // namespace Quillmere::MainMenu::Presentation
