#pragma once

namespace Platform {

class Scene;

// What the frame loop asks of the scenes. The scene manager, which reads scene files and so sits in
// the layer above, is the one the runtime gives the engine.
class ActiveScenes {
public:
    virtual ~ActiveScenes() = default;

    virtual Scene* Active() const = 0;
    // Frame stage: a background load whose activation is allowed replaces the active scene.
    virtual void Poll() = 0;
    // While set, the active scene may not be replaced at once.
    virtual void SetInFrame(bool inFrame) = 0;
};

} // namespace Platform
