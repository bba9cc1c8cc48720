#include "effects/ContinuoseShavingSoundFX.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu::Gameplay {

void ContinuoseShavingSoundFX::Declare(Platform::ComponentDeclaration<ContinuoseShavingSoundFX>& d) {
    d.Field("_start", &ContinuoseShavingSoundFX::_start);
    d.Field("_continuouse", &ContinuoseShavingSoundFX::_continuouse);
    d.Field("_end", &ContinuoseShavingSoundFX::_end);
    d.Field("_endEnabled", &ContinuoseShavingSoundFX::_endEnabled);
    d.Field("_countdown", &ContinuoseShavingSoundFX::_countdown);
    d.Method("StartCountdown", &ContinuoseShavingSoundFX::StartCountdown);
}

void ContinuoseShavingSoundFX::StartCountdown() {
    if (!_started) {
        StartSequence(StartEverything());
        _started = true;
    }
    if (_vibrationCountdown) {
        StopSequence(_vibrationCountdown);
    }
    _vibrationCountdown = StartSequence(Countdown());
}

Platform::Sequence ContinuoseShavingSoundFX::StartEverything() {
    _start->Play();
    const Platform::AudioClip* clip = _start->Clip();
    co_await Platform::WaitForSeconds(clip != nullptr ? clip->Length() : 0.0f);
    // A countdown that ended meanwhile cleared `_started`; a newer cut may have set it again, and
    // then this sequence starts the loop even though a newer one is waiting too.
    if (_started) {
        _continuouse->SetLoop(true);
        _continuouse->Play();
    }
}

Platform::Sequence ContinuoseShavingSoundFX::Countdown() {
    co_await Platform::WaitForSeconds(_countdown);
    _started = false;
    if (_start->IsPlaying()) {
        _start->Stop();
    }
    _continuouse->Stop();
    if (_endEnabled) {
        _end->Play();
    }
}

} // namespace Quillmere::MainMenu::Gameplay
