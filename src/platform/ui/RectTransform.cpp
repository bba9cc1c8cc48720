#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Vector2 Scale(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Past this a coordinate means nothing on any screen. Rects are kept inside it, so what is drawn and
// hit-tested stays finite and fits the int pixels the renderer makes of it (settings may hold any float).
constexpr float MaxCoordinate = 1 << 20;

float Bounded(float v) {
    return std::isnan(v) ? 0 : std::clamp(v, -MaxCoordinate, MaxCoordinate);
}

Bounds2D Bounded(Bounds2D rect) {
    return {{Bounded(rect.min.x), Bounded(rect.min.y)}, {Bounded(rect.max.x), Bounded(rect.max.y)}};
}
} // namespace

void RectTransform::Declare(ComponentDeclaration<RectTransform>& d) {
    d.Field("_anchorMin", &RectTransform::_anchorMin);
    d.Field("_anchorMax", &RectTransform::_anchorMax);
    d.Field("_anchoredPosition", &RectTransform::_anchoredPosition);
    d.Field("_sizeDelta", &RectTransform::_sizeDelta);
    d.Field("_pivot", &RectTransform::_pivot);
}

Bounds2D RectTransform::ScreenRect() const {
    const GameObject& self = GetGameObject();
    // A canvas is the screen, whatever its own layout says.
    if (const Canvas* canvas = self.GetComponent<Canvas>()) {
        return canvas->ScreenRect();
    }
    const Canvas* canvas = self.GetComponentInParent<Canvas>();
    return ScreenRectIn(canvas != nullptr ? canvas->Metrics() : ScreenCanvasMetrics(GetScene()));
}

Bounds2D RectTransform::ScreenRectIn(const CanvasMetrics& metrics) const {
    // The nearest ancestor that has a rect; plain objects in between are passed through. It lies
    // below the same canvas as this one (a canvas on the way ends the search), so it is laid out
    // with the same metrics: a tap's raycast asks this for every image, up every chain.
    Bounds2D parent = metrics.rect;
    for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        bool isCanvas = false;
        const RectTransform* rect = nullptr;
        for (const auto& c : t->GetGameObject().Components()) {
            isCanvas = isCanvas || ComponentAs<const Canvas>(c.get()) != nullptr;
            if (rect == nullptr) {
                rect = ComponentAs<const RectTransform>(c.get());
            }
        }
        if (isCanvas) {
            break;
        }
        if (rect != nullptr) {
            parent = rect->ScreenRectIn(metrics);
            break;
        }
    }

    const Vector2 anchorMin = parent.min + Scale(parent.Size(), _anchorMin);
    const Vector2 anchorMax = parent.min + Scale(parent.Size(), _anchorMax);
    const Vector2 size = (anchorMax - anchorMin) + _sizeDelta * metrics.scale;
    const Vector2 pivotAt = Lerp(anchorMin, anchorMax, _pivot) + _anchoredPosition * metrics.scale;
    const Vector2 min = pivotAt - Scale(size, _pivot);
    return Bounded(Bounds2D{min, min + size});
}

Bounds2D RectTransform::DrawnRect() const {
    const Bounds2D rect = ScreenRect();
    const Vector3 lossy = GetTransform().LossyScale();
    const Vector2 scale{std::abs(lossy.x), std::abs(lossy.y)};
    const Vector2 pivotAt = Lerp(rect.min, rect.max, _pivot);
    return Bounded(Bounds2D{pivotAt + Scale(rect.min - pivotAt, scale), pivotAt + Scale(rect.max - pivotAt, scale)});
}

} // namespace Platform
