#include "platform/render/RendererVisibility.h"

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/ComponentHooks.h"
#include "platform/core/Scene.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <vector>

namespace Platform {

RendererVisibility::RendererVisibility(Scene& scene) : _scene(scene) {
    if (scene.IsLive()) {
        _camerasMoved = scene.Extension<CameraSystem>().CamerasMoved().Subscribe([this] { Tick(); });
    }
}

RendererVisibility::~RendererVisibility() = default;

void RendererVisibility::Add(Renderer& r) {
    _renderers.Add(r);
    if (r._preparesFrames) {
        _preparers.Add(r);
    }
}

void RendererVisibility::Remove(Renderer& r) {
    _renderers.Remove(r);
    if (r._preparesFrames) {
        _preparers.Remove(r);
    }
}

void RendererVisibility::Tick() {
    const double gameTime = _scene.GetClock().time;
    _preparers.Each([gameTime](Renderer& r) {
        if (r.IsActiveAndEnabled()) {
            r.PrepareFrame(gameTime);
        }
    });
    std::vector<Bounds2D> views;
    for (Camera* c : _scene.Extension<CameraSystem>().EnabledCameras()) {
        views.push_back(c->ViewRect());
    }
    _renderers.Each([&views](Renderer& r) {
        if (!r.IsAwake() || !r.IsActiveAndEnabled()) {
            // Forgotten: back on, its next check is a first one again.
            r._seen = Renderer::Seen::Unknown;
            return;
        }
        const Bounds2D bounds = r.WorldBounds();
        const bool inView = std::any_of(views.begin(), views.end(),
                                        [&bounds](const Bounds2D& v) { return v.Intersects(bounds); });
        const Renderer::Seen now = inView ? Renderer::Seen::Visible : Renderer::Seen::Hidden;
        const Renderer::Seen before = r._seen;
        // Set first: the hook may destroy the renderer.
        r._seen = now;
        if (before == Renderer::Seen::Unknown || before == now) {
            return;
        }
        if (inView) {
            ComponentHooks::BecameVisible(r.GetGameObject());
        } else {
            ComponentHooks::BecameInvisible(r.GetGameObject());
        }
    });
}

} // namespace Platform
