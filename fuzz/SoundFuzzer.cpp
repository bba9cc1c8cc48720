// Sounds as the game reads them: the input stands for a WAV under sounds/, checked as a clip when a
// scene names it; one that passes is converted for the mixer as the SDL backend does when it plays.

#include "fuzz/Sandbox.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"

#include <SDL.h>

#include <vector>

namespace {
constexpr std::string_view SoundFile = "sounds/fuzz.wav";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    sandbox.WriteAsset(SoundFile, data, size);
    const Platform::Project project;
    const Platform::ComponentRegistry registry;
    Platform::AssetDatabase assets(sandbox.Assets(), project, registry);
    Platform::RegisterAudioAssets(assets);
    const std::string problem = assets.Check<Platform::AudioClip>(SoundFile);
    if (!problem.empty()) {
        Fuzzing::Require(problem.find(SoundFile) != std::string::npos, "a refused sound's problem names it");
        return 0;
    }
    const Platform::AudioClip& clip = *assets.Get<Platform::AudioClip>(SoundFile);
    Fuzzing::Require(clip.sampleRate >= Platform::MinClipRate && clip.sampleRate <= Platform::MaxClipRate &&
                         clip.channels >= 1 && clip.channels <= Platform::MaxClipChannels &&
                         clip.Length() <= static_cast<float>(Platform::MaxClipSeconds),
                     "an accepted sound's rate, channels and length are within the limits");
    // The backend's conversion to 44,100 Hz 16-bit stereo (SdlAudioDevice::Chunk).
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, clip.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                                        static_cast<Uint8>(clip.channels), clip.sampleRate, AUDIO_S16SYS, 2, 44100);
    Fuzzing::Require(built >= 0, "an accepted sound converts for the mixer");
    if (built > 0 && !clip.pcm.empty()) {
        const size_t frame = static_cast<size_t>(clip.channels * clip.bitsPerSample / 8);
        const size_t length = clip.pcm.size() / frame * frame;
        // At most a minute at the top rate in stereo, grown by the conversion's own factor.
        Fuzzing::Require(length * static_cast<size_t>(cvt.len_mult) <= size_t{192000} * 2 * 2 * 60 * 8,
                         "an accepted sound's conversion asks for a bounded buffer");
        std::vector<uint8_t> bytes(clip.pcm.begin(), clip.pcm.begin() + static_cast<std::ptrdiff_t>(length));
        bytes.resize(length * static_cast<size_t>(cvt.len_mult));
        cvt.buf = bytes.data();
        cvt.len = static_cast<int>(length);
        Fuzzing::Require(SDL_ConvertAudio(&cvt) == 0, "an accepted sound converts for the mixer");
    }
    return 0;
}
