#include "platform/cameras/CameraSystem.h"

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/scene/Project.h"

#include <algorithm>

namespace Platform {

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
    EnabledCameras(out);
    return out;
}

Camera* CameraSystem::FirstEnabledCamera() const {
    for (Camera* c : _cameras.items) {
        if (c != nullptr && c->IsActiveAndEnabled()) {
            return c;
        }
    }
    return nullptr;
}

void CameraSystem::EnabledCameras(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* c : _cameras.items) {
        if (c != nullptr && c->IsActiveAndEnabled()) {
            out.push_back(c);
        }
    }
}

void CameraSystem::Tick() {
    // Every engine hook runs for the engine's active scene; another scene's cameras stand still.
    if (!_scene.IsLive() || _scene.GetEngine().ActiveScene() != &_scene) {
        return;
    }
    const float delta = _scene.GetClock().deltaTime;
    _virtualCameras.Each([this, delta](VirtualCamera& v) {
        if (v.IsActiveAndEnabled()) {
            v.UpdateFollow(delta, Camera::ViewHalfSize(v.OrthographicSize(), _screenSize, _designSize));
        }
    });
    const double now = _scene.GetClock().time;
    _brains.Each([this, now](CameraBrain& b) {
        if (b.IsActiveAndEnabled()) {
            b.Step(ChooseLive(), now);
        }
    });
    _camerasMoved.Raise();
}

size_t CameraSystem::RegisteredCount() const {
    // A roster walked right now holds a gap where a member left; gaps are not members.
    const auto members = [](const auto& roster) {
        return static_cast<size_t>(std::count_if(roster.items.begin(), roster.items.end(),
                                                 [](const auto* item) { return item != nullptr; }));
    };
    return members(_cameras) + members(_virtualCameras) + members(_brains);
}

} // namespace Platform
