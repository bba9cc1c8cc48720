/*
 * Collects line renderers once and then writes a shared alpha to them; until Initialize has run
 * the list is empty and SetAlpha changes nothing.
 */
#include "effects/LineRenderersGroup.h"

#include "platform/core/GameObject.h"
#include "platform/render/LineRenderer.h"

namespace Quillmere::MainMenu::Presentation {

void LineRenderersGroup::Initialize() {
    // Inactive children are left out for good, even if they are activated later.
    _renderers = GetGameObject().GetComponentsInChildren<Platform::LineRenderer>(false);
}

void LineRenderersGroup::SetAlpha(float alpha) {
    for (Platform::LineRenderer* renderer : _renderers) {
        SetAlphaToRenderer(*renderer, alpha);
    }
}

void LineRenderersGroup::SetAlphaToRenderer(Platform::LineRenderer& renderer, float alpha) {
    // Both end colours are read back and only their alpha is replaced, so each line keeps its own
    // colours.
    Platform::Color start = renderer.StartColor();
    Platform::Color end = renderer.EndColor();
    start.a = alpha;
    end.a = alpha;
    renderer.SetStartColor(start);
    renderer.SetEndColor(end);
}

} // namespace Quillmere::MainMenu::Presentation
