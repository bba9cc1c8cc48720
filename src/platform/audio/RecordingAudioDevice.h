#pragma once

#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct Clock;

struct AudioEvent {
    enum class Kind { Started, Stopped, PausedAll, ResumedAll };
    Kind kind;
    std::string source;  // the source's object path; empty for PausedAll and ResumedAll
    std::string clip;    // the clip's path under assets/; empty for PausedAll and ResumedAll
    bool loop = false;
    float volume = 0;
    int64_t frame = 0;   // the engine's frame count when it happened
};

// The headless device: plays nothing and writes down every request, for tests to read. A one-shot
// counts as playing for its clip's length on the unscaled clock, as AudioSource counts it, and is
// forgotten after that, so sources that ended on their own (and scenes that are gone) leave nothing.
class RecordingAudioDevice final : public AudioDevice {
public:
    explicit RecordingAudioDevice(const Clock& clock) : _clock(clock) {}

    void Play(uint64_t source, std::string_view sourcePath, const AudioClip& clip, bool loop, float volume) override;
    // Records a Stopped event only for a source started and not stopped since.
    void Stop(uint64_t source) override;
    void PauseAll() override;
    void ResumeAll() override;
    size_t PlayingCount() const override;

    const std::vector<AudioEvent>& Events() const { return _events; }
    int Count(AudioEvent::Kind kind, std::string_view clipPath) const;
    void Clear() { _events.clear(); }

private:
    struct Playing {
        std::string source;
        std::string clip;
        bool loop;
        float volume;
        double startedAt; // unscaled clock
        double length;    // seconds of the clip
    };
    bool Sounding(const Playing& p) const;
    // Drops the one-shots that have ended; the record of what sounds is a cache of the clock.
    void ForgetEnded() const;
    const Clock& _clock;
    std::vector<AudioEvent> _events;
    mutable std::map<uint64_t, Playing> _playing;
};

} // namespace Platform
