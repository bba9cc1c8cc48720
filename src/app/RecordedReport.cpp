#include "app/RecordedReport.h"

#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Text.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticDevice.h"

#include <string>

namespace Quillmere::App {

void RecordedReport::AfterFrame() {
    // Most frames report nothing: the time is written only for a frame that does.
    const auto at = [&] {
        return " at " + Platform::FormatFloat(static_cast<float>(_engine.GetClock().time)) + " s of game time";
    };
    auto& audio = _engine.Extension<Platform::AudioSystem>();
    if (dynamic_cast<Platform::RecordingAudioDevice*>(&audio.Device()) != nullptr) {
        for (const Platform::AudioEvent& e : audio.Events()) {
            if (e.kind == Platform::AudioEvent::Kind::Started) {
                _engine.GetLog().Message("[Recorded] Sound " + e.clip + " from '" + e.source + "'" + at());
            }
        }
        // Told once, then forgotten: a long headless run (a soak, the bot over many levels) would
        // otherwise keep every sound it ever asked for.
        audio.Recording().Clear();
    }
    auto& haptics = _engine.Extension<Platform::Haptics>();
    if (dynamic_cast<Platform::RecordingHapticDevice*>(&haptics.Device()) != nullptr) {
        for (const int pulses = haptics.PulseCount(); _pulses < pulses; ++_pulses) {
            _engine.GetLog().Message("[Recorded] Pulse" + at());
        }
    }
}

} // namespace Quillmere::App
