/*
 * Answers a button press by building both switches afresh from the engine's preferences, pulsing
 * the haptics if vibrations are on and then playing the click if sounds are on. Neither switch
 * affects the other.
 */
#include "effects/ClickFX.h"

#include "data/Sounds.h"
#include "data/Vibrations.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/haptics/Haptics.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu {

using SoundsAndVibrations::Sounds;
using SoundsAndVibrations::Vibrations;

void ClickFX::Declare(Platform::ComponentDeclaration<ClickFX>& d) {
    d.Field("_click", &ClickFX::_click);
    d.Method("Play", &ClickFX::Play);
}

void ClickFX::Play() {
    const auto store = Quillmere::Data::KeyValueDataSource::DataSourcePlayerPrefs(GetEngine().Prefs());
    if (Vibrations(store, GetLog()).Enabled()) {
        GetEngine().Extension<Platform::Haptics>().Pulse();
    }
    // A press can come before anything stored the switch: a first run has sound on.
    Sounds sounds(store, GetLog());
    // Runs before Enabled is asked, so the answer already covers the first-run case.
    sounds.Initialize();
    if (sounds.Enabled()) {
        _click->Play();
    }
}

} // namespace Quillmere::MainMenu
