#pragma once

#include "platform/input/InputSource.h"

union SDL_Event;

namespace Platform::Sdl {

// Turns the window's mouse, finger and key events into the engine's input, in screen pixels with y up.
class SdlInputSource final : public QueuedInputSource {
public:
    // The window's size in points and its drawable size in pixels (larger on HiDPI screens).
    void SetViewSize(Vector2 windowSize, Vector2 drawableSize);
    // True when the event was pointer or key input and was taken.
    bool Handle(const SDL_Event& event);

private:
    Vector2 _window{1, 1};
    Vector2 _drawable{1, 1};
};

} // namespace Platform::Sdl
