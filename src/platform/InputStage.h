#pragma once

#include "platform/core/Event.h"

namespace Platform {

class Engine;

// The engine's Input stage, written down once: the pointer and touches are read, then the active
// scene's UI takes its taps (so PointerOverUi answers for this frame), then its world objects get
// their presses and drags, where the UI did not catch the press. All of it before any component's
// Start or Update of the frame. The runtime makes one per engine, before anything else hooks in.
class InputStage {
public:
    explicit InputStage(Engine& engine);
    InputStage(const InputStage&) = delete;
    InputStage& operator=(const InputStage&) = delete;

    void Run();

private:
    Engine& _engine;
    Subscription _hook;
};

} // namespace Platform
