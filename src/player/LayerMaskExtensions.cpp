#include "player/LayerMaskExtensions.h"

#include "platform/physics/Collider2D.h"

#include <cmath>
#include <limits>

namespace Quillmere::Core::Layers {

bool LayerEquals(Platform::LayerMask mask, int32_t layer) {
    const auto bit = static_cast<uint32_t>(((layer % 32) + 32) % 32);
    return ((static_cast<uint32_t>(mask.value) >> bit) & 1u) != 0;
}

bool LayerEquals(Platform::LayerMask mask, const Platform::GameObject& gameObject) {
    return LayerEquals(mask, gameObject.Layer());
}

bool LayerEquals(Platform::LayerMask mask, const Platform::Collider2D& collider) {
    return LayerEquals(mask, collider.GetGameObject());
}

int32_t ToDecimalInt(Platform::LayerMask mask) {
    const float logarithm = std::log2(static_cast<float>(mask.value));
    // A float-to-int conversion of infinity or NaN has no C++ value; give what the game always got.
    if (std::isnan(logarithm)) {
        return 0;
    }
    if (std::isinf(logarithm)) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(logarithm);
}

} // namespace Quillmere::Core::Layers
