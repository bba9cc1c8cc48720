#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>

namespace Platform {

struct AudioClip;

// Plays one clip at a time through the engine's AudioSystem.
//
// Whether it is playing is decided here, by the engine's clock, never by the device, so a game with
// no sound device behaves exactly like one with: a looping source plays until it is stopped; a
// one-shot plays until its clip's length has passed on the UNSCALED clock. Unscaled because a device
// plays in real time: a time scale of 0 (a paused game) does not hold a sound that was started.
//
// A source stops when it is disabled, when its object goes inactive and when it is destroyed.
// `_playOnAwake` plays it each time it becomes active and enabled, its creation included.
class AudioSource : public Component {
public:
    static void Declare(ComponentDeclaration<AudioSource>& d);

    const AudioClip* Clip() const { return _clip; }
    // A new clip stops the old one.
    void SetClip(const AudioClip* clip);
    bool Loop() const { return _loop; }
    // Read by Play: a sound already playing keeps the looping it was started with.
    void SetLoop(bool loop) { _loop = loop; }
    float Volume() const { return _volume; }

    // From the start of the clip, restarting it when it plays already. Without a clip, or on a
    // disabled source or an inactive object, nothing plays (a warning says why).
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip (a loop counts from its latest pass); 0 when not playing. Hides
    // Component::Time(): use GetScene().GetClock() for the engine's clocks here.
    float Time() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    double Elapsed() const;

    const AudioClip* _clip = nullptr;
    bool _loop = false;
    bool _playOnAwake = false;
    float _volume = 1;

    bool _playing = false;
    bool _playingLoop = false;
    double _startedAt = 0; // unscaled clock
    uint64_t _id = 0;      // the device's name for this source, made at the first Play
};

} // namespace Platform
