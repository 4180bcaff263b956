/*
 * Pins the integer values, the names and the editor check of RuntimePlatform. A table fixes the
 * numbers that outside code compares against, and the other tests go through RuntimePlatformName
 * and its inverse, ParseRuntimePlatform. A named value must survive the trip to its name and back.
 */
#include "kiln/engine/RuntimePlatform.h"

#include <gtest/gtest.h>

#include <utility>

using namespace KilnEngine;

namespace {
// Values game scripts and the SDK compare as integers.
const std::pair<RuntimePlatform, int> kNumbering[] = {
    {RuntimePlatform::OSXEditor, 0},       {RuntimePlatform::OSXPlayer, 1},
    {RuntimePlatform::WindowsPlayer, 2},   {RuntimePlatform::WindowsEditor, 7},
    {RuntimePlatform::IPhonePlayer, 8},    {RuntimePlatform::Android, 11},
    {RuntimePlatform::LinuxPlayer, 13},    {RuntimePlatform::LinuxEditor, 16},
    {RuntimePlatform::WebGLPlayer, 17},    {RuntimePlatform::WSAPlayerARM, 20},
    {RuntimePlatform::PS4, 25},            {RuntimePlatform::XboxOne, 27},
    {RuntimePlatform::tvOS, 31},           {RuntimePlatform::Switch, 32},
    {RuntimePlatform::CloudRendering, 35}, {RuntimePlatform::PS5, 38},
    {RuntimePlatform::EmbeddedLinuxArm64, 39},
};
} // namespace

TEST(RuntimePlatform, NumberedAsTheEngine) {
    for (auto [platform, value] : kNumbering) {
        EXPECT_EQ(static_cast<int>(platform), value) << RuntimePlatformName(platform);
    }
}

TEST(RuntimePlatform, NameAndParseRoundTripEveryValue) {
    int named = 0;
    // The range reaches beyond the numbers in the table, -1 included, to meet gaps too; values
    // without a name come back as Unknown and are skipped.
    for (int value = -1; value <= 64; ++value) {
        auto platform = static_cast<RuntimePlatform>(value);
        std::string name = RuntimePlatformName(platform);
        if (name == "Unknown") continue;
        ++named;
        auto parsed = ParseRuntimePlatform(name);
        // ASSERT ends the test here, as the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << name;
        EXPECT_EQ(*parsed, platform) << name;
    }
    // Keeps the loop from passing emptily: were all names Unknown, nothing above would have been
    // checked.
    EXPECT_GT(named, 30);
    EXPECT_STREQ(RuntimePlatformName(RuntimePlatform::Android), "Android");
    EXPECT_STREQ(RuntimePlatformName(RuntimePlatform::IPhonePlayer), "IPhonePlayer");
    EXPECT_STREQ(RuntimePlatformName(RuntimePlatform::WebGLPlayer), "WebGLPlayer");
}

TEST(RuntimePlatform, UnknownValuesAndNames) {
    EXPECT_STREQ(RuntimePlatformName(static_cast<RuntimePlatform>(3)), "Unknown"); // retired web player
    EXPECT_STREQ(RuntimePlatformName(static_cast<RuntimePlatform>(-5)), "Unknown");
    // Parsing is exact: other case, a trailing blank and a mere prefix fail, and so does Unknown,
    // although RuntimePlatformName itself returns it.
    for (const char* name : {"", "android", "ANDROID", "Android ", "Unknown", "IPhone"}) {
        EXPECT_FALSE(ParseRuntimePlatform(name).has_value()) << '"' << name << '"';
    }
}

TEST(RuntimePlatform, EditorValues) {
    EXPECT_TRUE(IsEditorPlatform(RuntimePlatform::WindowsEditor));
    EXPECT_TRUE(IsEditorPlatform(RuntimePlatform::OSXEditor));
    EXPECT_TRUE(IsEditorPlatform(RuntimePlatform::LinuxEditor));
    EXPECT_FALSE(IsEditorPlatform(RuntimePlatform::Android));
    EXPECT_FALSE(IsEditorPlatform(RuntimePlatform::LinuxPlayer));
}
