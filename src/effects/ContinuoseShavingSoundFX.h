#pragma once

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class AudioSource;
}

namespace Quillmere::MainMenu::Gameplay {

// The shaver's noise while hairs are being cut: a start sound, then a loop for as long as cuts keep
// coming, then an end sound `_countdown` seconds after the last cut. Both waits are on the game
// clock, so a paused game holds them. The caller checks the sound switch; this does not.
class ContinuoseShavingSoundFX final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<ContinuoseShavingSoundFX>& d);

    // One cut: starts the noise when it is not going, and restarts the countdown to its end.
    void StartCountdown();

private:
    // The start sound, then the loop once the start sound's length has passed (if still wanted).
    Platform::Sequence StartEverything();
    // After `_countdown`: silences the start and the loop, then plays the end sound if enabled.
    Platform::Sequence Countdown();

    Platform::Ref<Platform::AudioSource> _start;
    Platform::Ref<Platform::AudioSource> _continuouse;
    Platform::Ref<Platform::AudioSource> _end;
    bool _endEnabled = false;
    float _countdown = 0;

    Platform::SequenceHandle _vibrationCountdown;
    bool _started = false;
};

} // namespace Quillmere::MainMenu::Gameplay
