#pragma once

namespace Platform {
class AudioSource;
class Component;
} // namespace Platform

namespace Quillmere::Presenters {

// The persisted switches, read at the moment they are asked (never cached), through the store of the
// engine that runs `asker`.
bool SoundOn(const Platform::Component& asker);
bool VibrationOn(const Platform::Component& asker);
// Plays `source` from its start if sound is on now.
void PlayIfSoundOn(const Platform::Component& asker, Platform::AudioSource& source);
// One haptic pulse if vibration is on now.
void PulseIfVibrationOn(const Platform::Component& asker);

} // namespace Quillmere::Presenters
