/*
 * Provides comparisons that return an AssertionResult, so they go inside EXPECT_TRUE or
 * ASSERT_TRUE and supply the failure text themselves. The tolerance is absolute and applies per
 * component, so callers working with large values must pass a wider one.
 */
#pragma once
// Tolerance checks for the math value tests, reporting both values on failure.

#include "kiln/engine/math/Quaternion.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace KilnEngine::Testing {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    // Takes the largest single component error, not the distance between the points.
    const float error =
        std::max({std::fabs(actual.x - expected.x), std::fabs(actual.y - expected.y), std::fabs(actual.z - expected.z)});
    if (error <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString(6) << " is not within " << tolerance << " of "
                                         << expected.ToString(6);
}

inline ::testing::AssertionResult Near(const Vector2& actual, const Vector2& expected, float tolerance = 1e-5f) {
    return Near(Vector3(actual), Vector3(expected), tolerance);
}

// Same rotation: q and -q both count.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float tolerance = 1e-5f) {
    // Tracks the worst component error against expected and against its negation. For (0, 0, 0, 1)
    // and (0, 0, 0, -1) direct is 2 and flipped is 0, so the smaller one passes.
    float direct = 0.0f;
    float flipped = 0.0f;
    for (int i = 0; i < 4; ++i) {
        direct = std::max(direct, std::fabs(actual[i] - expected[i]));
        flipped = std::max(flipped, std::fabs(actual[i] + expected[i]));
    }
    if (std::min(direct, flipped) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString(6) << " is not the rotation " << expected.ToString(6)
                                         << " (tolerance " << tolerance << ")";
}

} // namespace KilnEngine::Testing
