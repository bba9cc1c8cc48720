#pragma once

#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace Platform::Sdl {

// Sound through SDL_mixer: one mixer channel per playing source, each clip converted to the device's
// format once. Owns the audio subsystem and the mixer while it lives.
class SdlAudioDevice final : public AudioDevice {
public:
    // The device, or null with the reason in `why` when there is no sound output.
    static std::unique_ptr<SdlAudioDevice> Open(std::string& why);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void Play(uint64_t source, std::string_view sourcePath, const AudioClip& clip, bool loop,
              float volume) override;
    void Stop(uint64_t source) override;
    void PauseAll() override;
    void ResumeAll() override;
    // Mixer channels sounding now, paused ones included.
    size_t PlayingCount() const override;

    // The mixer channel `source` last played on, or -1.
    int ChannelOf(uint64_t source) const;
    // The clip as the mixer holds it, or null before its first Play.
    const Mix_Chunk* ChunkOf(const AudioClip& clip) const;
    // Memory held for the clips converted so far.
    size_t HeldBytes() const;

private:
    SdlAudioDevice(int frequency, uint16_t format, int channels);

    struct Converted {
        std::vector<uint8_t> bytes; // the chunk points into these
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* Chunk(const AudioClip& clip);
    int ChannelFor(uint64_t source);

    int _frequency;
    uint16_t _format;
    int _channels;
    bool _paused = false;
    std::map<const AudioClip*, Converted> _chunks;
    std::map<uint64_t, int> _sourceChannel;
    std::vector<uint64_t> _channelOwner; // 0: nobody
};

} // namespace Platform::Sdl
