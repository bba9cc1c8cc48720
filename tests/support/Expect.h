#pragma once

#include "platform/core/Math.h"

#include <gtest/gtest.h>

#include <string>

namespace Testing {

// Each component of `actual` within `tolerance` of `expected`.
inline void ExpectNear(Platform::Vector3 actual, Platform::Vector3 expected, float tolerance = 1e-5f,
                       const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Named checks on camera-sized values: a tenth of a millimetre.
inline void ExpectNear(Platform::Vector3 actual, Platform::Vector3 expected, const std::string& what) {
    ExpectNear(actual, expected, 1e-4f, what);
}

} // namespace Testing
