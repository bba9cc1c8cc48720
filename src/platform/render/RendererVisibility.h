#pragma once

#include "platform/core/Event.h"
#include "platform/core/Extension.h"
#include "platform/core/Roster.h"

namespace Platform {

class Renderer;
class Scene;

// Whether the renderers of one scene are seen. Made by the first renderer that wakes in a running
// scene; it makes the scene's camera system and, each time that has moved the cameras (the camera
// stage, while its scene is the active one), runs in this order:
//   1. renderers prepare their frame (trails take their sample)
//   2. each renderer against every enabled camera's view; OnBecameVisible / OnBecameInvisible on a change
class RendererVisibility final : public Extension {
public:
    explicit RendererVisibility(Scene& scene);
    ~RendererVisibility() override;
    RendererVisibility(const RendererVisibility&) = delete;
    RendererVisibility& operator=(const RendererVisibility&) = delete;

    // After the cameras moved; the camera system's event calls it.
    void Tick();

private:
    friend class Renderer;
    void Add(Renderer& r);
    void Remove(Renderer& r);

    Scene& _scene;
    Subscription _camerasMoved;
    Roster<Renderer> _renderers;
    // Those that take a sample before the check (trails), in the same order.
    Roster<Renderer> _preparers;
};

} // namespace Platform
