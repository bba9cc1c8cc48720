#include "platform/backend-sdl/SdlAudioDevice.h"

#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform::Sdl {

namespace {
constexpr int Frequency = 44100;
constexpr int ChunkSize = 512;
constexpr int FirstChannels = 16;
} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // No changes allowed: SDL converts for the hardware, so clips are converted to one known format.
    if (Mix_OpenAudioDevice(Frequency, AUDIO_S16SYS, 2, ChunkSize, nullptr, 0) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(Frequency, AUDIO_S16SYS, 2));
}

SdlAudioDevice::SdlAudioDevice(int frequency, uint16_t format, int channels)
    : _frequency(frequency), _format(format), _channels(channels) {
    _channelOwner.assign(static_cast<size_t>(Mix_AllocateChannels(FirstChannels)), 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    // Halt before freeing: the mixer thread reads the chunks' bytes.
    Mix_HaltChannel(-1);
    for (auto& [clip, converted] : _chunks) {
        Mix_FreeChunk(converted.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::Chunk(const AudioClip& clip) {
    if (auto found = _chunks.find(&clip); found != _chunks.end()) {
        return found->second.chunk;
    }
    Converted converted;
    const int frameBytes = clip.channels * clip.bitsPerSample / 8;
    const SDL_AudioFormat from = clip.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    SDL_AudioCVT cvt;
    const int built = frameBytes > 0
                          ? SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(clip.channels), clip.sampleRate,
                                              _format, static_cast<Uint8>(_channels), _frequency)
                          : -1;
    if (built >= 0 && !clip.pcm.empty()) {
        // Whole frames only: a torn last frame would shift every channel after conversion.
        const size_t length =
            clip.pcm.size() / static_cast<size_t>(frameBytes) * static_cast<size_t>(frameBytes);
        converted.bytes.assign(clip.pcm.begin(), clip.pcm.begin() + static_cast<std::ptrdiff_t>(length));
        if (built > 0) {
            converted.bytes.resize(length * static_cast<size_t>(cvt.len_mult));
            cvt.buf = converted.bytes.data();
            cvt.len = static_cast<int>(length);
            if (SDL_ConvertAudio(&cvt) == 0) {
                // SDL asks room for every stage of the conversion (16 times a mono 22050 Hz clip's
                // bytes, for four times as many out): only what came out is kept.
                converted.bytes.resize(static_cast<size_t>(cvt.len_cvt));
                converted.bytes.shrink_to_fit();
            } else {
                converted.bytes.clear();
            }
        }
    }
    if (!converted.bytes.empty()) {
        converted.chunk =
            Mix_QuickLoad_RAW(converted.bytes.data(), static_cast<Uint32>(converted.bytes.size()));
    }
    // A clip that cannot be made into sound is cached as null so it is not retried every Play.
    return _chunks.emplace(&clip, std::move(converted)).first->second.chunk;
}

int SdlAudioDevice::ChannelFor(uint64_t source) {
    if (auto found = _sourceChannel.find(source); found != _sourceChannel.end()) {
        return found->second;
    }
    // A channel whose sound has ended is free: one-shots end without a Stop.
    int channel = -1;
    for (size_t i = 0; i < _channelOwner.size(); ++i) {
        if (Mix_Playing(static_cast<int>(i)) == 0) {
            channel = static_cast<int>(i);
            break;
        }
    }
    if (channel < 0) {
        channel = static_cast<int>(_channelOwner.size());
        _channelOwner.resize(static_cast<size_t>(Mix_AllocateChannels(channel * 2)), 0);
    }
    if (uint64_t previous = _channelOwner[static_cast<size_t>(channel)]; previous != 0) {
        _sourceChannel.erase(previous);
    }
    _channelOwner[static_cast<size_t>(channel)] = source;
    _sourceChannel[source] = channel;
    return channel;
}

void SdlAudioDevice::Play(uint64_t source, std::string_view /*sourcePath*/, const AudioClip& clip, bool loop,
                          float volume) {
    Stop(source);
    Mix_Chunk* chunk = Chunk(clip);
    if (chunk == nullptr) {
        return;
    }
    const int channel = ChannelFor(source);
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        return;
    }
    // A sound started while everything is held waits for ResumeAll like the rest.
    if (_paused) {
        Mix_Pause(channel);
    }
}

void SdlAudioDevice::Stop(uint64_t source) {
    if (int channel = ChannelOf(source); channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

void SdlAudioDevice::PauseAll() {
    _paused = true;
    Mix_Pause(-1);
}

void SdlAudioDevice::ResumeAll() {
    _paused = false;
    Mix_Resume(-1);
}

size_t SdlAudioDevice::PlayingCount() const { return static_cast<size_t>(Mix_Playing(-1)); }

int SdlAudioDevice::ChannelOf(uint64_t source) const {
    auto found = _sourceChannel.find(source);
    return found == _sourceChannel.end() ? -1 : found->second;
}

const Mix_Chunk* SdlAudioDevice::ChunkOf(const AudioClip& clip) const {
    auto found = _chunks.find(&clip);
    return found == _chunks.end() ? nullptr : found->second.chunk;
}

size_t SdlAudioDevice::HeldBytes() const {
    size_t bytes = 0;
    for (const auto& [clip, converted] : _chunks) {
        bytes += converted.bytes.capacity();
    }
    return bytes;
}

} // namespace Platform::Sdl
