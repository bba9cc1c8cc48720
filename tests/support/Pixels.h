#pragma once

#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/core/Math.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace Testing {

inline uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(v * 255));
}
inline Platform::Sdl::Rgba Bytes(Platform::Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Renderers round blending differently: a channel may be off by `tolerance`.
inline ::testing::AssertionResult Near(Platform::Sdl::Rgba actual, Platform::Sdl::Rgba expected,
                                       int tolerance = 2) {
    auto off = [&](uint8_t a, uint8_t e) { return std::abs(int(a) - int(e)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a)) {
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
               << int(actual.a) << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
               << int(expected.b) << ", " << int(expected.a) << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace Testing
