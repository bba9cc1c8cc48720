#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <vector>

namespace Platform {
class LineRenderer;
} // namespace Platform

namespace Quillmere::MainMenu::Presentation {

// A set of lines that take one alpha together: every line renderer on this object and its active
// children, collected once.
class LineRenderersGroup final : public Platform::Component {
public:
    void Initialize();
    void SetAlpha(float alpha);
    const std::vector<Platform::LineRenderer*>& Renderers() const { return _renderers; }

    static void Declare(Platform::ComponentDeclaration<LineRenderersGroup>&) {}

private:
    static void SetAlphaToRenderer(Platform::LineRenderer& renderer, float alpha);

    std::vector<Platform::LineRenderer*> _renderers;
};

} // namespace Quillmere::MainMenu::Presentation
