#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// What a list of references points at now (null for the gone ones), to compare with pointers.
template <class T>
std::vector<T*> Targets(const std::vector<Platform::Ref<T>>& refs) {
    std::vector<T*> out;
    for (const auto& r : refs) {
        out.push_back(r.Get());
    }
    return out;
}

} // namespace Testing
