#pragma once

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace Platform {

// What lines and trails share: a strip whose width and colour go from start values to end ones.
class StrokeRenderer : public Renderer {
public:
    float StartWidth() const { return _startWidth; }
    void SetStartWidth(float width) { _startWidth = width; }
    float EndWidth() const { return _endWidth; }
    void SetEndWidth(float width) { _endWidth = width; }
    Color StartColor() const { return _startColor; }
    void SetStartColor(Color color) { _startColor = color; }
    Color EndColor() const { return _endColor; }
    void SetEndColor(Color color) { _endColor = color; }

protected:
    // The settings of the strip, declared for the concrete type T.
    template <class T>
    static void DeclareStroke(ComponentDeclaration<T>& d) {
        d.template Field<float>("_startWidth", &T::_startWidth);
        d.template Field<float>("_endWidth", &T::_endWidth);
        d.template Field<Color>("_startColor", &T::_startColor);
        d.template Field<Color>("_endColor", &T::_endColor);
    }
    // How far the strip reaches beyond its centre line.
    float HalfWidest() const { return std::max(std::abs(_startWidth), std::abs(_endWidth)) * 0.5f; }

    float _startWidth = 0.1f;
    float _endWidth = 0.1f;
    Color _startColor = Color::White();
    Color _endColor = Color::White();
};

} // namespace Platform
