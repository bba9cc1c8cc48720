#include "effects/AppearingTextFX.h"

#include "effects/AppearingTextFXDeclaration.h"
#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu::Presentation {

using Platform::Vector3;
using Platform::Mathf::InverseLerp;

void AppearingTextFX::Declare(Platform::ComponentDeclaration<AppearingTextFX>& d) { DeclareAppearing(d); }

void AppearingTextFX::Start() {
    _text = GetGameObject().GetComponent<Platform::Text>();
    _text->SetAlpha(0);
    Initialize(*_text);
}

void AppearingTextFX::Show() {
    StartSequence(SmoothShow());
}

void AppearingTextFX::Hide() {
    StartSequence(SmoothHide());
}

Platform::Sequence AppearingTextFX::SmoothShow() {
    Platform::Transform& caption = _text->GetTransform();
    const float startTime = Time().Time();
    const float endTime = startTime + _transitionTime;
    // The full size is whatever the caption has now, even part-way through an earlier show.
    const Vector3 targetScale = caption.LocalScale();
    const Vector3 startScale = targetScale * 0.5f;
    while (Time().Time() < endTime) {
        const float p = InverseLerp(startTime, endTime, Time().Time());
        _text->SetAlpha(p);
        caption.SetLocalScale(Vector3::Lerp(startScale, targetScale, p));
        co_await Platform::NextFrame();
    }
    caption.SetLocalScale(targetScale);
    _text->SetAlpha(1);
    OnShown();
}

Platform::Sequence AppearingTextFX::SmoothHide() {
    OnHide();
    const float startTime = Time().Time();
    const float endTime = startTime + _transitionTime;
    while (Time().Time() < endTime) {
        _text->SetAlpha(1 - InverseLerp(startTime, endTime, Time().Time()));
        co_await Platform::NextFrame();
    }
    _text->SetAlpha(0);
}

} // namespace Quillmere::MainMenu::Presentation
