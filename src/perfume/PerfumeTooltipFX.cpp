#include "perfume/PerfumeTooltipFX.h"

#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>

namespace Quillmere::MainMenu {

void PerfumeTooltipFX::Declare(Platform::ComponentDeclaration<PerfumeTooltipFX>& d) {
    d.Field("_hand", &PerfumeTooltipFX::_hand);
    d.Field("_perfume", &PerfumeTooltipFX::_perfume);
    d.Field("_time", &PerfumeTooltipFX::_time).Required();
    d.Field("_delay", &PerfumeTooltipFX::_delay).Required();
    d.Field("_handSprite", &PerfumeTooltipFX::_handSprite);
}

void PerfumeTooltipFX::Start() { _handSprite->SetEnabled(false); }

void PerfumeTooltipFX::Show() { _show = StartSequence(ShowCoroutine()); }

void PerfumeTooltipFX::Hide() {
    StopSequence(_show);
    _show = {};
    _handSprite->SetEnabled(false);
}

Platform::Sequence PerfumeTooltipFX::ShowCoroutine() {
    for (;;) {
        co_await Platform::WaitForSeconds(_delay);
        _handSprite->SetEnabled(true);
        const double start = Time().time;
        const double end = start + _time;
        // The frame clock sums float deltas: a glide's last frame may fall a few ulps short of its end.
        while (Time().time + Platform::WaitTolerance < end) {
            const float t = std::clamp(static_cast<float>((Time().time - start) / (end - start)), 0.0f, 1.0f);
            // The bottle may be dragged meanwhile: every frame starts from where it is now.
            const Platform::Vector3 from = _perfume->GetTransform().Position();
            _hand->GetTransform().SetPosition(from + (_destination - from) * t);
            co_await Platform::NextFrame();
        }
        _handSprite->SetEnabled(false);
    }
}

} // namespace Quillmere::MainMenu
