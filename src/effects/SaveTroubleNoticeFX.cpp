#include "effects/SaveTroubleNoticeFX.h"

#include "platform/core/Clock.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace Quillmere::MainMenu::Presentation {

void SaveTroubleNoticeFX::Declare(Platform::ComponentDeclaration<SaveTroubleNoticeFX>& d) {
    d.Field("_backdrop", &SaveTroubleNoticeFX::_backdrop).NotNull();
    d.Field("_caption", &SaveTroubleNoticeFX::_caption).NotNull();
    d.Field("_fadeTime", &SaveTroubleNoticeFX::_fadeTime);
    d.Field("_shownFor", &SaveTroubleNoticeFX::_shownFor);
}

void SaveTroubleNoticeFX::Construct(Platform::PlayerPrefs* prefs) { _prefs = prefs; }

void SaveTroubleNoticeFX::Start() {
    _backdropAlpha = _backdrop->Color().a;
    _captionAlpha = _caption->Alpha();
    Apply();
}

void SaveTroubleNoticeFX::Update() {
    // Read each frame rather than called from the store: a save fails deep inside a write, in the
    // middle of whatever the game was doing, and the notice starts at a frame of its own.
    if (_prefs != nullptr && _prefs->UnkeptNoticeDue()) {
        _prefs->MarkUnkeptToldOf();
        _left = _shownFor;
    }
    const float dt = Time().deltaTime;
    const float fade = _fadeTime > 0 ? dt / _fadeTime : 1;
    if (_left >= 0) {
        if (_visibility < 1) {
            _visibility = std::min(1.0f, _visibility + fade);
        } else {
            _left -= dt;
        }
    } else {
        _visibility = std::max(0.0f, _visibility - fade);
    }
    Apply();
}

void SaveTroubleNoticeFX::Apply() {
    Platform::Color backdrop = _backdrop->Color();
    backdrop.a = _backdropAlpha * _visibility;
    _backdrop->SetColor(backdrop);
    _caption->SetAlpha(_captionAlpha * _visibility);
}

} // namespace Quillmere::MainMenu::Presentation
