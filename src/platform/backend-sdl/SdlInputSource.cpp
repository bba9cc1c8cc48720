#include "platform/backend-sdl/SdlInputSource.h"

#include <SDL.h>

namespace Platform::Sdl {

namespace {
// SDL numbers buttons from 1 (left, middle, right); the engine from 0 (primary, secondary, middle).
int EngineButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// The keys the game reads; -1 for the rest. Both Enter keys are Enter.
int EngineKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE:
        return static_cast<int>(Key::Space);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return static_cast<int>(Key::Enter);
    case SDLK_ESCAPE:
        return static_cast<int>(Key::Escape);
    case SDLK_m:
        return static_cast<int>(Key::M);
    default:
        return -1;
    }
}

// SDL_FingerID is 64-bit; the ids only need to stay distinct while fingers are down.
int FingerId(SDL_FingerID id) {
    return static_cast<int>(id & 0x7fffffff);
}
} // namespace

void SdlInputSource::SetViewSize(Vector2 windowSize, Vector2 drawableSize) {
    _window = windowSize;
    _drawable = drawableSize;
}

bool SdlInputSource::Handle(const SDL_Event& event) {
    const auto point = [&](int x, int y) {
        return WindowPointToScreen({static_cast<float>(x), static_cast<float>(y)}, _window, _drawable);
    };
    const auto finger = [&](float x, float y) { return NormalizedToScreen({x, y}, _drawable); };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touches come through as fingers; SDL's mouse copies of them would press twice.
        if (event.button.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        const int button = EngineButton(event.button.button);
        if (button < 0) {
            return false;
        }
        Push({event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp,
              button, point(event.button.x, event.button.y)});
        return true;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        Push({InputEvent::Kind::Move, 0, point(event.motion.x, event.motion.y)});
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int key = EngineKey(event.key.keysym.sym);
        // A held key's repeats are not presses; the state ignores them too, but they need not queue.
        if (key < 0 || event.key.repeat != 0) {
            return false;
        }
        Push({event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key, {}});
        return true;
    }
    case SDL_FINGERDOWN:
        Push({InputEvent::Kind::TouchBegin, FingerId(event.tfinger.fingerId),
              finger(event.tfinger.x, event.tfinger.y)});
        return true;
    case SDL_FINGERMOTION:
        Push({InputEvent::Kind::TouchMove, FingerId(event.tfinger.fingerId),
              finger(event.tfinger.x, event.tfinger.y)});
        return true;
    case SDL_FINGERUP:
        Push({InputEvent::Kind::TouchEnd, FingerId(event.tfinger.fingerId),
              finger(event.tfinger.x, event.tfinger.y)});
        return true;
    default:
        return false;
    }
}

} // namespace Platform::Sdl
