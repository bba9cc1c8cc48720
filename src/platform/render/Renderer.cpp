#include "platform/render/Renderer.h"

#include "platform/core/Scene.h"
#include "platform/render/RenderStage.h"
#include "platform/render/RendererVisibility.h"

namespace Platform {

bool Renderer::IsVisible() const {
    return _seen == Seen::Visible && IsActiveAndEnabled();
}

void Renderer::Awake() {
    GetScene().Extension<RendererVisibility>().Add(*this);
    GetScene().Extension<RenderStage>().Add(*this);
}

void Renderer::OnDestroy() {
    if (auto* visibility = GetScene().FindExtension<RendererVisibility>()) {
        visibility->Remove(*this);
    }
    if (auto* stage = GetScene().FindExtension<RenderStage>()) {
        stage->Remove(*this);
    }
}

} // namespace Platform
