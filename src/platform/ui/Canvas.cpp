#include "platform/ui/Canvas.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>

namespace Platform {

CanvasMetrics ScreenCanvasMetrics(Scene& scene) {
    const CameraSystem& cameras = scene.Extension<CameraSystem>();
    const Vector2 screen = cameras.ScreenSize();
    const Vector2 design = cameras.DesignSize();
    CanvasMetrics m;
    m.rect = {{0, 0}, screen};
    if (design.x > 0 && design.y > 0) {
        m.scale = std::min(screen.x / design.x, screen.y / design.y);
    }
    return m;
}

void Canvas::Awake() {
    GetScene().Extension<UiSystem>();
}

} // namespace Platform
