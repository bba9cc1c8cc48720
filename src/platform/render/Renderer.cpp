#include "platform/render/Renderer.h"

#include "platform/core/Scene.h"
#include "platform/render/RendererVisibility.h"

namespace Platform {

bool Renderer::IsVisible() const {
    return _seen == Seen::Visible && IsActiveAndEnabled();
}

void Renderer::Awake() {
    GetScene().Extension<RendererVisibility>().Add(*this);
}

void Renderer::OnDestroy() {
    if (auto* visibility = GetScene().FindExtension<RendererVisibility>()) {
        visibility->Remove(*this);
    }
}

} // namespace Platform
