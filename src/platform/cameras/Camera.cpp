#include "platform/cameras/Camera.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Bounds.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>

namespace Platform {

void Camera::Declare(ComponentDeclaration<Camera>& d) {
    d.Field("_orthographicSize", &Camera::_orthographicSize);
    d.Field("_backgroundColor", &Camera::_backgroundColor);
}

Camera* Camera::Main(const Scene& scene) {
    const auto* system = scene.FindExtension<CameraSystem>();
    if (system == nullptr) {
        return nullptr;
    }
    return system->FirstEnabledCamera();
}

void Camera::Awake() {
    GetScene().Extension<CameraSystem>().Add(*this);
}

void Camera::OnDestroy() {
    if (auto* system = GetScene().FindExtension<CameraSystem>()) {
        system->Remove(*this);
    }
}

Vector2 Camera::ScreenSize() const {
    return GetScene().Extension<CameraSystem>().ScreenSize();
}

float Camera::Aspect() const {
    const Vector2 s = ScreenSize();
    return s.x / s.y;
}

float Camera::ViewHalfHeight() const {
    const auto& system = GetScene().Extension<CameraSystem>();
    return ViewHalfSize(_orthographicSize, system.ScreenSize(), system.DesignSize()).y;
}

Vector2 Camera::ViewHalfSize(float orthographicSize, Vector2 screen, Vector2 design) {
    const float aspect = screen.x / screen.y;
    if (design.x <= 0 || design.y <= 0 || !(aspect > 0)) {
        return {orthographicSize * (aspect > 0 ? aspect : 0), orthographicSize};
    }
    const float halfHeight = orthographicSize * std::max(1.0f, (design.x / design.y) / aspect);
    return {halfHeight * aspect, halfHeight};
}

Bounds2D Camera::ViewRect() const {
    const float halfHeight = ViewHalfHeight();
    const float halfWidth = halfHeight * Aspect();
    return Bounds::FromCenterSize(GetTransform().Position().XY(), {2 * halfWidth, 2 * halfHeight});
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 eye = GetTransform().Position();
    const float halfHeight = ViewHalfHeight();
    const float halfWidth = halfHeight * Aspect();
    return {(world.x - eye.x) / (2 * halfWidth) + 0.5f, (world.y - eye.y) / (2 * halfHeight) + 0.5f,
            world.z - eye.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Vector3 eye = GetTransform().Position();
    const float halfHeight = ViewHalfHeight();
    const float halfWidth = halfHeight * Aspect();
    return {eye.x + (viewport.x - 0.5f) * 2 * halfWidth, eye.y + (viewport.y - 0.5f) * 2 * halfHeight,
            eye.z + viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Vector2 s = ScreenSize();
    return {screen.x / s.x, screen.y / s.y, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const Vector2 s = ScreenSize();
    return {viewport.x * s.x, viewport.y * s.y, viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

} // namespace Platform
