#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"

#include <cstdint>

namespace Platform {
class Collider2D;
}

namespace Quillmere::Core::Layers {

// Whether a mask holds a layer: by number (taken modulo 32), or the layer of an object or of a
// collider's object.
bool LayerEquals(Platform::LayerMask mask, int32_t layer);
bool LayerEquals(Platform::LayerMask mask, const Platform::GameObject& gameObject);
bool LayerEquals(Platform::LayerMask mask, const Platform::Collider2D& collider);

// The layer number of a one-layer mask, by the float logarithm it was always computed with: an empty
// mask gives INT32_MIN, a mask with bit 31 gives 0, a mask of several layers the integer part of the
// logarithm of its value rounded to a float (layers 0..29 give 30).
int32_t ToDecimalInt(Platform::LayerMask mask);

} // namespace Quillmere::Core::Layers
