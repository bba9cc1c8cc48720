#pragma once

#include "platform/core/Event.h"
#include "platform/core/Extension.h"
#include "platform/core/Math.h"
#include "platform/core/Roster.h"

#include <cstdint>
#include <vector>

namespace Platform {

class Camera;
class CameraBrain;
class Scene;
class VirtualCamera;

// The cameras of one scene. Made on first use by a camera of a running scene or by the scene's
// renderers (see RendererVisibility); hooks itself into the engine's camera stage, where, while its
// scene is the active one, it runs in this order:
//   1. virtual cameras with a follow target move towards it (target + offset; damped, dead zone, bounds)
//   2. camera brains pick the live virtual camera and move their camera (cut, blend or track)
//   3. CamerasMoved: what depends on where the cameras are (the renderers' visibility)
class CameraSystem final : public Extension {
public:
    explicit CameraSystem(Scene& scene);
    ~CameraSystem() override;
    CameraSystem(const CameraSystem&) = delete;
    CameraSystem& operator=(const CameraSystem&) = delete;

    // The screen the cameras draw to, in pixels; the design resolution until a backend says otherwise.
    Vector2 ScreenSize() const { return _screenSize; }
    // Both sides must be positive (InvalidOperationError).
    void SetScreenSize(Vector2 pixels);
    // The project's design resolution, which the world camera and the UI fit to the screen.
    Vector2 DesignSize() const { return _designSize; }

    // The enabled virtual camera on an active object with the highest priority. Among equals, the
    // one enabled or given a new priority last wins, so raising a shot to the top ties in its favour.
    VirtualCamera* ChooseLive() const;
    // Cameras of active objects that are enabled, first created first.
    std::vector<Camera*> EnabledCameras() const;
    // The same into `out` (emptied first), for a caller that keeps it from frame to frame.
    void EnabledCameras(std::vector<Camera*>& out) const;
    // The first of them, or null: the main camera, asked for by the input stage every frame.
    Camera* FirstEnabledCamera() const;

    // Cameras, virtual cameras and camera brains registered with this system now.
    size_t RegisteredCount() const;

    // Raised in the camera stage once every camera has moved.
    Event<>& CamerasMoved() { return _camerasMoved; }

    // The camera stage; the engine's hook calls it.
    void Tick();

private:
    friend class Camera;
    friend class VirtualCamera;
    friend class CameraBrain;

    void Add(Camera& c) { _cameras.Add(c); }
    void Remove(Camera& c) { _cameras.Remove(c); }
    void Add(VirtualCamera& v) { _virtualCameras.Add(v); }
    void Remove(VirtualCamera& v);
    void Add(CameraBrain& b) { _brains.Add(b); }
    void Remove(CameraBrain& b) { _brains.Remove(b); }
    uint64_t NextStamp() { return ++_stamp; }

    Scene& _scene;
    Vector2 _designSize;
    Vector2 _screenSize;
    Subscription _hook;
    Event<> _camerasMoved;
    Roster<Camera> _cameras;
    Roster<VirtualCamera> _virtualCameras;
    Roster<CameraBrain> _brains;
    uint64_t _stamp = 0;
};

} // namespace Platform
