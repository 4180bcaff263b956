#include "kiln/engine/Math.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

// The umbrella header alone is enough to move values between the types.
TEST(Math, UmbrellaHeaderCoversEveryValue) {
    const Vector3 local = Vector2(1, 2);
    const Matrix4x4 m = Matrix4x4::TRS(local, Quaternion::Euler(0, 90, 0), Vector3::one());
    const Vector4 column = m.GetColumn(3);
    const Color color = column;
    Color32 bytes = color;
    EXPECT_EQ(bytes, Color32(255, 255, 0, 255));
    EXPECT_TRUE(ColorUtility::TryParseHtmlString("#FFFF00", bytes));
    EXPECT_TRUE(Rect(0, 0, 2, 3).Contains(Vector2(local)));
    EXPECT_EQ(Mathf::RoundToInt(column.y), 2);
}
