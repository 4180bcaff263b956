/*
 * Checks the defaults, enum numbering, safe area rules and refusal of bad values of the screen
 * settings. These live in static state shared by the tests, so the fixture resets them before and
 * after each one, and a test starts from 750 by 1334 in portrait. Setters are judged through the
 * getters: a refused value must throw and leave the earlier value readable.
 */
#include "kiln/engine/Screen.h"
#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KilnEngine;

namespace {
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::ResetForTests(); }
    void TearDown() override { Screen::ResetForTests(); }
};

// NaN compares false with every number, so a range check made only of "less than" and "greater
// than" rejections would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F(ScreenTest, DefaultsArePortraitPhone) {
    EXPECT_EQ(Screen::width(), 750);
    EXPECT_EQ(Screen::height(), 1334);
    EXPECT_EQ(Screen::dpi(), 326.0f);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 750, 1334));
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_TRUE(Screen::fullScreen());
}

TEST_F(ScreenTest, EnumerationsNumberedAsTheEngine) {
    EXPECT_EQ(static_cast<int>(ScreenOrientation::Unknown), 0);
    EXPECT_EQ(static_cast<int>(ScreenOrientation::LandscapeLeft), 3);
    EXPECT_EQ(static_cast<int>(ScreenOrientation::AutoRotation), 5);
    EXPECT_STREQ(ScreenOrientationName(ScreenOrientation::Landscape), "LandscapeLeft");
    EXPECT_EQ(SleepTimeout::NeverSleep, -1);
    EXPECT_EQ(SleepTimeout::SystemSetting, -2);
}

TEST_F(ScreenTest, SafeAreaFollowsTheScreenUntilSetAndResetsOnResize) {
    Screen::SetSize(2400, 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 2400, 1080));
    Screen::SetSafeArea(Rect(88, 0, 2224, 1080)); // notch on the left
    EXPECT_EQ(Screen::safeArea(), Rect(88, 0, 2224, 1080));
    // The old area ends at x = 88 + 2224 = 2312, past the new width of 1080, so a resize goes back
    // to the whole screen. Orientation is separate state and stays as set, even though the new
    // size is upright.
    Screen::SetSize(1080, 2400);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 2400));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

TEST_F(ScreenTest, BadValuesAreRefusedAndChangeNothing) {
    Screen::SetSafeArea(Rect(0, 40, 750, 1250));
    // The third area breaks only the height limit: 100 + 1250 = 1350 is over 1334, while the valid
    // area set above ends at 40 + 1250 = 1290.
    const Rect badAreas[] = {
        Rect(-1, 0, 10, 10), Rect(0, 0, 751, 1334), Rect(0, 100, 750, 1250), Rect(0, 0, -5, 10),
        Rect(kNaN, 0, 10, 10), Rect(0, 0, std::numeric_limits<float>::infinity(), 10),
    };
    for (const Rect& r : badAreas) {
        EXPECT_THROW(Screen::SetSafeArea(r), System::ArgumentOutOfRangeException) << r.ToString();
    }
    EXPECT_EQ(Screen::safeArea(), Rect(0, 40, 750, 1250));

    EXPECT_THROW(Screen::SetSize(0, 100), System::ArgumentOutOfRangeException);
    EXPECT_THROW(Screen::SetSize(100, -1), System::ArgumentOutOfRangeException);
    EXPECT_THROW(Screen::SetDpi(kNaN), System::ArgumentOutOfRangeException);
    EXPECT_THROW(Screen::SetDpi(-1.0f), System::ArgumentOutOfRangeException);
    EXPECT_THROW(Screen::SetSleepTimeout(-3), System::ArgumentOutOfRangeException);
    EXPECT_EQ(Screen::width(), 750);
    EXPECT_EQ(Screen::dpi(), 326.0f);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);

    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    // Zero is still a legal dpi; the refusals above start below it.
    Screen::SetDpi(0.0f);
    EXPECT_EQ(Screen::sleepTimeout(), -1);
    EXPECT_EQ(Screen::dpi(), 0.0f);
}
