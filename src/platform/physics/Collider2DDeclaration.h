#pragma once

#include "platform/physics/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

// The settings every collider shares, declared for the concrete type T. Only the .cpp files of the
// colliders include this.
template <class T>
void Collider2D::DeclareBase(ComponentDeclaration<T>& d) {
    d.template Field<bool>("_isTrigger", &Collider2D::_isTrigger);
    d.template Field<Vector2>("_offset", &Collider2D::_offset);
}

} // namespace Platform
