#include "platform/audio/RecordingAudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Clock.h"

#include <algorithm>

namespace Platform {

void RecordingAudioDevice::Play(uint64_t source, std::string_view sourcePath, const AudioClip& clip, bool loop,
                                float volume) {
    ForgetEnded();
    Playing p{std::string(sourcePath), clip.path, loop, volume, _clock.unscaledTime, clip.Length()};
    _events.push_back({AudioEvent::Kind::Started, p.source, p.clip, loop, volume, _clock.frameCount});
    _playing[source] = std::move(p);
}

void RecordingAudioDevice::Stop(uint64_t source) {
    ForgetEnded();
    auto it = _playing.find(source);
    if (it == _playing.end()) {
        return;
    }
    const Playing& p = it->second;
    _events.push_back({AudioEvent::Kind::Stopped, p.source, p.clip, p.loop, p.volume, _clock.frameCount});
    _playing.erase(it);
}

void RecordingAudioDevice::PauseAll() { _events.push_back({AudioEvent::Kind::PausedAll, {}, {}, false, 0, _clock.frameCount}); }

void RecordingAudioDevice::ResumeAll() {
    _events.push_back({AudioEvent::Kind::ResumedAll, {}, {}, false, 0, _clock.frameCount});
}

bool RecordingAudioDevice::Sounding(const Playing& p) const {
    // The same rule and tolerance as AudioSource::IsPlaying, so a source that still plays is found.
    return p.loop || _clock.unscaledTime - p.startedAt + WaitTolerance < p.length;
}

void RecordingAudioDevice::ForgetEnded() const {
    std::erase_if(_playing, [this](const auto& entry) { return !Sounding(entry.second); });
}

size_t RecordingAudioDevice::PlayingCount() const {
    ForgetEnded();
    return _playing.size();
}

int RecordingAudioDevice::Count(AudioEvent::Kind kind, std::string_view clipPath) const {
    return static_cast<int>(std::count_if(_events.begin(), _events.end(), [&](const AudioEvent& e) {
        return e.kind == kind && e.clip == clipPath;
    }));
}

} // namespace Platform
