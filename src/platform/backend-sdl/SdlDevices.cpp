#include "platform/backend-sdl/SdlDevices.h"

#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/SdlAudioDevice.h"
#include "platform/core/Engine.h"

#include <SDL.h>
#include <atomic>
#include <string>

namespace Platform::Sdl {

namespace {

void SayNoSound(Platform::Engine& engine, const std::string& why) {
    engine.GetLog().Message("[Audio] No sound device (" + why + "): playing silently");
}

void Install(Platform::Engine& engine, std::unique_ptr<SdlAudioDevice> audio, const std::string& why) {
    if (audio) {
        engine.Extension<AudioSystem>().SetDevice(std::move(audio));
    } else {
        SayNoSound(engine, why);
    }
}

} // namespace

void InstallSdlDevices(Platform::Engine& engine, bool headless) {
    if (headless) {
        return;
    }
    std::string why;
    auto audio = SdlAudioDevice::Open(why);
    Install(engine, std::move(audio), why);
    // No rumble: the game wants a phone's short pulse, not a gamepad's motor; the browser build
    // gives the pulse through the page. Pulses stay with the recording device here.
}

struct DeviceOpening::Opening {
    // SDL's own thread: SDL keeps per-thread state (its error text) that only its threads give back.
    SDL_Thread* thread = nullptr;
    std::atomic<bool> done{false};
    // Written by the thread before `done`, read by the main thread after it.
    std::unique_ptr<SdlAudioDevice> audio;
    std::string why;
};

DeviceOpening::DeviceOpening(Platform::Engine& engine, bool headless) : _engine(engine) {
    if (headless) {
        return;
    }
    _opening = std::make_unique<Opening>();
    _opening->thread = SDL_CreateThread(
        [](void* data) {
            auto& o = *static_cast<Opening*>(data);
            o.audio = SdlAudioDevice::Open(o.why);
            o.done.store(true, std::memory_order_release);
            return 0;
        },
        "sound opening", _opening.get());
    if (_opening->thread == nullptr) {
        // No thread to be had: open it here, as the plain install does.
        _opening.reset();
        InstallSdlDevices(engine, headless);
        return;
    }
    _hook = engine.Hook(FrameStage::Input).Subscribe([this] { Poll(); });
}

DeviceOpening::~DeviceOpening() {
    if (!_hook.Connected()) {
        return;
    }
    _hook.Reset();
    SDL_WaitThread(_opening->thread, nullptr);
    // A run over before its first frame after the opening still says it had no sound.
    if (!_opening->audio) {
        SayNoSound(_engine, _opening->why);
    }
}

void DeviceOpening::Poll() {
    if (!_opening->done.load(std::memory_order_acquire)) {
        return;
    }
    SDL_WaitThread(_opening->thread, nullptr);
    Install(_engine, std::move(_opening->audio), _opening->why);
    _hook.Reset();
}

} // namespace Platform::Sdl
