#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/AppLifecycle.h"
#include "platform/core/Engine.h"

#include "support/TestWorld.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using Platform::AudioEvent;
using Platform::Sdl::AppLifecycle;
using Platform::Sdl::PauseGate;

namespace {

SDL_Event App(SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event Win(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

} // namespace

TEST(AppLifecycle, PausesWhileAnyReasonToStopIsLeft) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        bool paused;
    };
    const std::vector<Case> cases{
        {"a fresh window runs", {}, false},
        {"minimised", {Win(SDL_WINDOWEVENT_MINIMIZED)}, true},
        {"minimised and restored", {Win(SDL_WINDOWEVENT_MINIMIZED), Win(SDL_WINDOWEVENT_RESTORED)}, false},
        {"hidden", {Win(SDL_WINDOWEVENT_HIDDEN)}, true},
        {"hidden and shown", {Win(SDL_WINDOWEVENT_HIDDEN), Win(SDL_WINDOWEVENT_SHOWN)}, false},
        {"focus lost", {Win(SDL_WINDOWEVENT_FOCUS_LOST)}, true},
        {"focus back", {Win(SDL_WINDOWEVENT_FOCUS_LOST), Win(SDL_WINDOWEVENT_FOCUS_GAINED)}, false},
        {"sent to the background", {App(SDL_APP_WILLENTERBACKGROUND), App(SDL_APP_DIDENTERBACKGROUND)}, true},
        {"back in the foreground",
         {App(SDL_APP_DIDENTERBACKGROUND), App(SDL_APP_WILLENTERFOREGROUND), App(SDL_APP_DIDENTERFOREGROUND)},
         false},
        {"hidden, then shown again by a server that gives no focus back",
         {Win(SDL_WINDOWEVENT_HIDDEN), Win(SDL_WINDOWEVENT_MINIMIZED), Win(SDL_WINDOWEVENT_FOCUS_LOST),
          Win(SDL_WINDOWEVENT_RESTORED), Win(SDL_WINDOWEVENT_SHOWN)},
         false},
        {"restored but still hidden",
         {Win(SDL_WINDOWEVENT_HIDDEN), Win(SDL_WINDOWEVENT_MINIMIZED), Win(SDL_WINDOWEVENT_RESTORED)},
         true},
        {"shown, then another window takes the focus",
         {Win(SDL_WINDOWEVENT_MINIMIZED), Win(SDL_WINDOWEVENT_RESTORED), Win(SDL_WINDOWEVENT_FOCUS_LOST)},
         true},
        {"focus back but still minimised",
         {Win(SDL_WINDOWEVENT_MINIMIZED), Win(SDL_WINDOWEVENT_FOCUS_GAINED)},
         true},
        {"resizing is no reason", {Win(SDL_WINDOWEVENT_SIZE_CHANGED), App(SDL_MOUSEMOTION)}, false},
    };
    for (const Case& c : cases) {
        AppLifecycle lifecycle;
        for (const SDL_Event& e : c.events) {
            lifecycle.Handle(e);
        }
        EXPECT_EQ(lifecycle.Paused(), c.paused) << c.name;
        EXPECT_FALSE(lifecycle.QuitRequested()) << c.name;
    }
    for (SDL_EventType quit : {SDL_QUIT, SDL_APP_TERMINATING}) {
        AppLifecycle lifecycle;
        lifecycle.Handle(App(quit));
        EXPECT_TRUE(lifecycle.QuitRequested());
    }
}

TEST(PauseGate, HoldsTheClockAndTheSoundWhilePausedAndResumesWhereItStopped) {
    Testing::TestWorld w;
    Platform::Engine& engine = w.Engine();
    auto& audio = engine.Extension<Platform::AudioSystem>();
    const auto count = [&](AudioEvent::Kind kind) {
        int n = 0;
        for (const AudioEvent& e : audio.Events()) {
            n += e.kind == kind ? 1 : 0;
        }
        return n;
    };

    PauseGate gate(engine, 100.0);
    EXPECT_FLOAT_EQ(*gate.Next(false, 100.25), 0.25f);
    EXPECT_EQ(gate.Next(true, 100.5), std::nullopt);
    EXPECT_EQ(gate.Next(true, 160.0), std::nullopt) << "a minute away";
    EXPECT_EQ(count(AudioEvent::Kind::PausedAll), 1) << "paused once, on the way in";
    EXPECT_EQ(count(AudioEvent::Kind::ResumedAll), 0);

    const std::optional<float> first = gate.Next(false, 200.0);
    ASSERT_TRUE(first.has_value());
    EXPECT_FLOAT_EQ(*first, 0) << "the time away is not game time";
    EXPECT_EQ(count(AudioEvent::Kind::ResumedAll), 1);
    EXPECT_FLOAT_EQ(*gate.Next(false, 200.125), 0.125f);
    EXPECT_EQ(count(AudioEvent::Kind::PausedAll), 1);
}
