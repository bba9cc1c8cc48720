#pragma once

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Platform {

// What lines and trails share: a strip whose width and colour go from start values to end ones.
class StrokeRenderer : public Renderer {
public:
    float StartWidth() const { return _startWidth; }
    // An unchanged width leaves the bounds as they are: effects set it every frame.
    void SetStartWidth(float width) {
        if (width != _startWidth) {
            _startWidth = width;
            BoundsChanged();
        }
    }
    float EndWidth() const { return _endWidth; }
    void SetEndWidth(float width) {
        if (width != _endWidth) {
            _endWidth = width;
            BoundsChanged();
        }
    }
    Color StartColor() const { return _startColor; }
    void SetStartColor(Color color) { _startColor = color; }
    Color EndColor() const { return _endColor; }
    void SetEndColor(Color color) { _endColor = color; }

protected:
    // The settings of the strip, declared for the concrete type T (render/StrokeRendererDeclaration.h).
    template <class T>
    static void DeclareStroke(ComponentDeclaration<T>& d);
    // One strip command through `points` (world), its width and colour going from start to end by
    // length along it.
    void EmitStrip(const std::vector<Vector3>& points, const WorldView& view, DrawList& out) const;
    // How far the strip reaches beyond its centre line.
    float HalfWidest() const { return std::max(std::abs(_startWidth), std::abs(_endWidth)) * 0.5f; }

    float _startWidth = 0.1f;
    float _endWidth = 0.1f;
    Color _startColor = Color::White();
    Color _endColor = Color::White();
};

} // namespace Platform
