#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {

class Scene;

// The screen as the UI sees it: the whole screen in pixels (y up) and how many screen pixels one
// design pixel is worth.
struct CanvasMetrics {
    Bounds2D rect;
    float scale = 1;
};

// From the scene's screen size and the project's design resolution. The scale is the smaller of the
// two ratios so the whole design area fits on any screen shape.
CanvasMetrics ScreenCanvasMetrics(Scene& scene);

// The root of a UI tree. Its rect is the whole screen; the rect transforms below it are laid out in it.
class Canvas final : public Component {
public:
    static void Declare(ComponentDeclaration<Canvas>& /*d*/) {}

    CanvasMetrics Metrics() const { return ScreenCanvasMetrics(GetScene()); }
    Bounds2D ScreenRect() const { return Metrics().rect; }
    float Scale() const { return Metrics().scale; }

protected:
    void Awake() override;
};

} // namespace Platform
