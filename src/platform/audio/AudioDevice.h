#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Platform {

struct AudioClip;

// What a sound backend does for the engine. Sources are named by an id the AudioSystem hands out; a
// device keeps at most one playing sound per source. Whether a source is playing is the engine's
// business (AudioSource decides it by the clock), so a device never reports back.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Starts `clip` from its beginning for `source`, replacing what that source was playing. The
    // clip outlives the call (assets live as long as the engine). `sourcePath` is for logs and records.
    virtual void Play(uint64_t source, std::string_view sourcePath, const AudioClip& clip, bool loop, float volume) = 0;
    // Silences `source`; nothing happens when it plays nothing.
    virtual void Stop(uint64_t source) = 0;
    // Holds and resumes every sound (the app went to the background and came back).
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    // Sources whose sound is still going now (loops, and one-shots not yet at their end): what a
    // scene that is gone must have left at zero.
    virtual size_t PlayingCount() const = 0;
};

} // namespace Platform
