#pragma once

#include "platform/render/StrokeRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

// The settings of the strip, declared for the concrete type T. Only the .cpp files of lines and trails
// include this.
template <class T>
void StrokeRenderer::DeclareStroke(ComponentDeclaration<T>& d) {
    d.template Field<float>("_startWidth", &T::_startWidth);
    d.template Field<float>("_endWidth", &T::_endWidth);
    d.template Field<Color>("_startColor", &T::_startColor);
    d.template Field<Color>("_endColor", &T::_endColor);
}

} // namespace Platform
