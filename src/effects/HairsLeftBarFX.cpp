#include "effects/HairsLeftBarFX.h"

#include "platform/core/Clock.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include "flow/BarbersPresenter.h"
#include "goal/Hairs.h"
#include "player/Borders.h"

#include <algorithm>
#include <cmath>

namespace Quillmere::MainMenu::Presentation {

void HairsLeftBarFX::Declare(Platform::ComponentDeclaration<HairsLeftBarFX>& d) {
    d.Field("_images", &HairsLeftBarFX::_images).NonEmpty();
    d.Field("_fillRect", &HairsLeftBarFX::_fillRect).NotNull();
    d.Field("_easeTime", &HairsLeftBarFX::_easeTime);
    d.Field("_fadeTime", &HairsLeftBarFX::_fadeTime);
}

void HairsLeftBarFX::Construct(Goal::Hairs* goal, Quillmere::Gameplay::Rules::Borders* borders,
                               Presenters::BarbersPresenter* barbers) {
    _goal = goal;
    _subscriptions += barbers->EnableControl().Subscribe([this] { Show(); });
    _subscriptions += goal->Completed().Subscribe([this] { Hide(); });
    _subscriptions += borders->Lost().Subscribe([this] { Hide(); });
}

void HairsLeftBarFX::Start() {
    // The file's alphas are the shown ones; the bar waits unseen for the landing.
    for (const auto& image : _images) {
        _alphas.push_back(image->Color().a);
    }
    Apply();
}

float HairsLeftBarFX::Target() const {
    if (!_goal || _goal->IsNoHairs()) {
        return 0;
    }
    const auto all = static_cast<float>(_goal->Shavables().size());
    return std::clamp(static_cast<float>(_goal->HairsCountdown()) / all, 0.0f, 1.0f);
}

namespace {
// How far a value eased over `time` seconds goes toward its target in `dt`.
float EaseStep(float dt, float time) { return time > 0 ? 1 - std::exp(-dt / time) : 1; }
} // namespace

void HairsLeftBarFX::Update() {
    const float dt = Time().deltaTime;
    if (_visibility <= 0 && _shown) {
        _fraction = Target(); // comes in already showing the count
    }
    _fraction += (Target() - _fraction) * EaseStep(dt, _easeTime);
    const float fade = _fadeTime > 0 ? dt / _fadeTime : 1;
    _visibility = std::clamp(_visibility + (_shown ? fade : -fade), 0.0f, 1.0f);
    Apply();
}

void HairsLeftBarFX::Apply() {
    for (size_t i = 0; i < _images.size() && i < _alphas.size(); ++i) {
        Platform::Color c = _images[i]->Color();
        c.a = _alphas[i] * _visibility;
        _images[i]->SetColor(c);
    }
    // The fill keeps its left edge and ends at the share of hairs left.
    const Platform::Vector2 min = _fillRect->AnchorMin();
    _fillRect->SetAnchors(min, {min.x + (1 - min.x) * _fraction, _fillRect->AnchorMax().y});
}

} // namespace Quillmere::MainMenu::Presentation
