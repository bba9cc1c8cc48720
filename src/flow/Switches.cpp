/*
 * Answers whether sound and vibration are on, and plays or pulses only when they are. Each
 * question builds a short-lived model over the asker's preferences, so there is no state here to
 * keep in step with the settings panel.
 */
#include "flow/Switches.h"

#include "data/KeyValueDataSource.h"
#include "data/Sounds.h"
#include "data/Vibrations.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/haptics/Haptics.h"

namespace Quillmere::Presenters {

namespace {
// Both questions go through this one helper, so they cannot end up reading different stores.
std::shared_ptr<Data::KeyValueDataSource> Store(const Platform::Component& asker) {
    return Data::KeyValueDataSource::DataSourcePlayerPrefs(asker.GetEngine().Prefs());
}
} // namespace

bool SoundOn(const Platform::Component& asker) {
    return MainMenu::SoundsAndVibrations::Sounds(Store(asker), asker.GetLog()).Enabled();
}

bool VibrationOn(const Platform::Component& asker) {
    return MainMenu::SoundsAndVibrations::Vibrations(Store(asker), asker.GetLog()).Enabled();
}

void PlayIfSoundOn(const Platform::Component& asker, Platform::AudioSource& source) {
    if (SoundOn(asker)) {
        source.Play();
    }
}

void PulseIfVibrationOn(const Platform::Component& asker) {
    if (VibrationOn(asker)) {
        asker.GetEngine().Extension<Platform::Haptics>().Pulse();
    }
}

} // namespace Quillmere::Presenters
