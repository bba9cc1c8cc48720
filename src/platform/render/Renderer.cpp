#include "platform/render/Renderer.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Scene.h"

namespace Platform {

bool Renderer::IsVisible() const {
    return _seen == Seen::Visible && IsActiveAndEnabled();
}

void Renderer::Awake() {
    GetScene().Extension<CameraSystem>().Add(*this);
}

void Renderer::OnDestroy() {
    if (auto* system = GetScene().FindExtension<CameraSystem>()) {
        system->Remove(*this);
    }
}

} // namespace Platform
