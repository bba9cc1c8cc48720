#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace Platform {

void AudioSource::Declare(ComponentDeclaration<AudioSource>& d) {
    d.Field("_clip", &AudioSource::_clip).Optional();
    d.Field("_loop", &AudioSource::_loop);
    d.Field("_playOnAwake", &AudioSource::_playOnAwake);
    d.Field("_volume", &AudioSource::_volume);
    d.Method("Play", &AudioSource::Play);
    d.Method("Stop", &AudioSource::Stop);
}

void AudioSource::SetClip(const AudioClip* clip) {
    if (clip != _clip) {
        Stop();
        _clip = clip;
    }
}

double AudioSource::Elapsed() const { return GetScene().GetClock().unscaledTime - _startedAt; }

void AudioSource::Play() {
    if (IsDestroyed()) {
        return;
    }
    if (!IsActiveAndEnabled()) {
        GetLog().Warning("Cannot play a disabled audio source on '" + GetGameObject().Path() + "'");
        return;
    }
    if (_clip == nullptr) {
        GetLog().Warning("Audio source on '" + GetGameObject().Path() + "' has no clip to play");
        return;
    }
    AudioSystem& audio = GetEngine().Extension<AudioSystem>();
    if (_id == 0) {
        _id = audio.NewSourceId();
    }
    _playing = true;
    _playingLoop = _loop;
    _startedAt = GetScene().GetClock().unscaledTime;
    audio.Device().Play(_id, GetGameObject().Path(), *_clip, _loop, std::clamp(_volume, 0.0f, 1.0f));
}

void AudioSource::Stop() {
    const bool wasPlaying = IsPlaying();
    _playing = false;
    if (wasPlaying) {
        GetEngine().Extension<AudioSystem>().Device().Stop(_id);
    }
}

bool AudioSource::IsPlaying() const {
    if (!_playing || _clip == nullptr) {
        return false;
    }
    // The same tolerance as timed waits: a wait of the clip's length ends with the clip.
    return _playingLoop || Elapsed() + WaitTolerance < _clip->Length();
}

float AudioSource::Time() const {
    if (!IsPlaying()) {
        return 0;
    }
    const double elapsed = Elapsed();
    const double length = _clip->Length();
    return static_cast<float>(_playingLoop && length > 0 ? std::fmod(elapsed, length) : elapsed);
}

void AudioSource::OnEnable() {
    if (_playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

} // namespace Platform
