#pragma once

#include "goal/Shavable.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

// The settings every kind of hair shares, declared for the concrete type T. Only the .cpp files of
// those types include this.
template <class T>
void Shavable::DeclareShavable(Platform::ComponentDeclaration<T>& d) {
    // Named through the base: a derived type's declaration reaches the same members.
    d.Field("_layer", static_cast<Platform::LayerMask T::*>(&Shavable::_layer));
    d.Field("_dependency", static_cast<Platform::Ref<Shavable> T::*>(&Shavable::_dependency)).Optional();
    d.Field("_rendererOverride", static_cast<Platform::Ref<Platform::SpriteRenderer> T::*>(&Shavable::_rendererOverride)).Optional();
    d.template Requires<Platform::Collider2D>();
    d.template Requires<Platform::Rigidbody2D>();
    d.template Requires<Platform::SpriteRenderer>("_rendererOverride");
}
