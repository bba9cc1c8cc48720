#include "platform/cameras/CameraSystem.h"

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/ComponentHooks.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Project.h"

#include <algorithm>

namespace Platform {

template <class T> template <class F> void CameraSystem::Roster<T>::Each(F f) {
    struct Walk {
        Roster& r;
        explicit Walk(Roster& roster) : r(roster) { ++r.walking; }
        ~Walk() {
            if (--r.walking == 0) {
                std::erase(r.items, nullptr);
            }
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
    } walk(*this);
    // By index, and only what was there at the start: a hook may add components.
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        if (T* item = items[i]) {
            f(*item);
        }
    }
}

CameraSystem::CameraSystem(Scene& scene)
    : _scene(scene),
      _designSize(scene.IsLive() ? scene.GetEngine().GetProject().designResolution : Project{}.designResolution),
      _screenSize(_designSize) {
    if (scene.IsLive()) {
        _hook = scene.GetEngine().Hook(FrameStage::Cameras).Subscribe([this] { Tick(); });
    }
}

CameraSystem::~CameraSystem() = default;

void CameraSystem::SetScreenSize(Vector2 pixels) {
    if (!(pixels.x > 0 && pixels.y > 0)) {
        throw InvalidOperationError("A screen size must be positive");
    }
    _screenSize = pixels;
}

void CameraSystem::Remove(VirtualCamera& v) {
    _virtualCameras.Remove(v);
    for (CameraBrain* b : _brains.items) {
        if (b != nullptr) {
            b->Forget(v);
        }
    }
}

VirtualCamera* CameraSystem::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : _virtualCameras.items) {
        if (v == nullptr || !v->IsActiveAndEnabled()) {
            continue;
        }
        if (best == nullptr || v->_priority > best->_priority ||
            (v->_priority == best->_priority && v->_stamp > best->_stamp)) {
            best = v;
        }
    }
    return best;
}

std::vector<Camera*> CameraSystem::EnabledCameras() const {
    std::vector<Camera*> out;
    for (Camera* c : _cameras.items) {
        if (c != nullptr && c->IsActiveAndEnabled()) {
            out.push_back(c);
        }
    }
    return out;
}

void CameraSystem::Tick() {
    // Every engine hook runs for the engine's active scene; another scene's cameras stand still.
    if (!_scene.IsLive() || _scene.GetEngine().ActiveScene() != &_scene) {
        return;
    }
    _virtualCameras.Each([](VirtualCamera& v) {
        if (v.IsActiveAndEnabled()) {
            v.UpdateFollow();
        }
    });
    const double now = _scene.GetClock().time;
    _brains.Each([this, now](CameraBrain& b) {
        if (b.IsActiveAndEnabled()) {
            b.Step(ChooseLive(), now);
        }
    });
    _renderers.Each([now](Renderer& r) {
        if (r.IsActiveAndEnabled()) {
            r.PrepareFrame(now);
        }
    });
    UpdateVisibility();
}

void CameraSystem::UpdateVisibility() {
    std::vector<Bounds2D> views;
    for (Camera* c : EnabledCameras()) {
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
