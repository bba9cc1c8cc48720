#pragma once

#include <cstdint>

namespace Platform {

// A set of physics layers: bit n stands for layer n.
struct LayerMask {
    int32_t value = 0;
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
    constexpr bool Contains(int layer) const {
        return (static_cast<uint32_t>(value) >> (static_cast<uint32_t>(layer) % 32u)) & 1u;
    }
    static constexpr LayerMask Of(int layer) { return {static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) % 32u))}; }
};

// One physics layer number, 0..31, in scene data written by name or number.
struct Layer {
    int value = 0;
    friend constexpr bool operator==(Layer, Layer) = default;
};

} // namespace Platform
