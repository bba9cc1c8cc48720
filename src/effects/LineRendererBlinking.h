#pragma once

#include "effects/LineRenderersGroup.h"
#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Quillmere::Core::Presentation::Line {

// Pulses a group of lines between alpha 0 and an upper bound on the unscaled clock, and clears them
// at the end of the frame after Stop. Guards against double starts and double stops.
class LineRendererBlinking final : public Platform::Component {
public:
    void StartBlinking();
    void Stop();
    bool BlinkEnabled() const { return _blinkEnabled; }

    static void Declare(Platform::ComponentDeclaration<LineRendererBlinking>& d);

protected:
    void Start() override;

private:
    Platform::Sequence BlinkingCoroutine();
    Platform::Sequence SetAlphaToZeroAtTheEndOfFrame();

    Platform::Ref<MainMenu::Presentation::LineRenderersGroup> _group;
    float _period = 1;
    float _higherAlphaBound = 1;
    Platform::SequenceHandle _blinking;
    bool _blinkEnabled = false;
};

} // namespace Quillmere::Core::Presentation::Line
