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

void Renderer::OnEnable() {
    if (_visibility != nullptr) {
        _visibility->Queue(*this);
    }
}

void Renderer::OnDisable() {
    // Checked again at the next check, which forgets it if it is still off by then.
    if (_visibility != nullptr) {
        _visibility->Queue(*this);
    }
}

void Renderer::OnDestroy() {
    if (auto* visibility = GetScene().FindExtension<RendererVisibility>()) {
        visibility->Remove(*this);
    }
    if (auto* stage = GetScene().FindExtension<RenderStage>()) {
        stage->Remove(*this);
    }
}

void Renderer::OnValidate() { BoundsChanged(); }

void Renderer::BoundsChanged() {
    _boundsStale = true;
    if (_visibility != nullptr && _checkedOn) {
        _visibility->Queue(*this);
    }
}

} // namespace Platform
