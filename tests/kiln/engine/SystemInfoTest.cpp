/*
 * Checks the device facts that the engine reports and the naming and numbering of their enums. The
 * facts are static state, replaced as a whole by Configure or singly by setters, and the fixture
 * resets them around each test so that changes don't leak into the next one. Bad values must throw
 * before anything is stored. The enum tests at the end use plain TEST because they touch no device
 * state.
 */
#include "kiln/engine/SystemInfo.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace KilnEngine;

namespace {
class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override { SystemInfo::ResetForTests(); }
    void TearDown() override { SystemInfo::ResetForTests(); }
};
} // namespace

TEST_F(SystemInfoTest, DefaultsDescribeAHandset) {
    EXPECT_EQ(SystemInfo::deviceModel(), "KilnDevice");
    EXPECT_EQ(SystemInfo::deviceType(), DeviceType::Handheld);
    EXPECT_EQ(SystemInfo::operatingSystem(), "Android OS 13 / API-33");
    EXPECT_EQ(SystemInfo::systemMemorySize(), 4096);
    // Only a lower bound is checked, so the default count is free to differ between machines.
    EXPECT_GE(SystemInfo::processorCount(), 1);
    EXPECT_FALSE(SystemInfo::deviceUniqueIdentifier().empty());
    EXPECT_EQ(SystemInfo::systemLanguage(), SystemLanguage::ChineseSimplified);
    EXPECT_EQ(SystemInfo::cultureName(), "zh-CN");
    // Stable: a reset (a restart) gives the same id.
    std::string id = SystemInfo::deviceUniqueIdentifier();
    // The id was copied into its own string before this reset, so the comparison below is between
    // two separately obtained values.
    SystemInfo::ResetForTests();
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
}

TEST_F(SystemInfoTest, ConfigureReplacesEveryFactAndResetRestores) {
    DeviceSettings s;
    s.deviceUniqueIdentifier = "abc";
    s.deviceModel = "Pixel 7";
    s.deviceType = DeviceType::Desktop;
    s.operatingSystemFamily = OperatingSystemFamily::Linux;
    s.systemMemorySize = 8192;
    s.processorCount = 8;
    // Unknown is stored as -1, the one negative level that is accepted here; -0.5 is refused in a
    // later test.
    s.batteryLevel = SystemInfo::UnknownBatteryLevel;
    s.systemLanguage = SystemLanguage::English;
    s.cultureName = "en-US";
    s.isDebugBuild = false;
    SystemInfo::Configure(s);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "abc");
    EXPECT_EQ(SystemInfo::deviceModel(), "Pixel 7");
    EXPECT_EQ(SystemInfo::deviceType(), DeviceType::Desktop);
    EXPECT_EQ(SystemInfo::operatingSystemFamily(), OperatingSystemFamily::Linux);
    EXPECT_EQ(SystemInfo::systemMemorySize(), 8192);
    EXPECT_EQ(SystemInfo::processorCount(), 8);
    EXPECT_EQ(SystemInfo::batteryLevel(), -1.0f);
    // Application reads the language from the same settings, so configuring SystemInfo is enough
    // to change both.
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::English);
    EXPECT_EQ(SystemInfo::cultureName(), "en-US");
    EXPECT_FALSE(SystemInfo::IsDebugBuild());

    SystemInfo::ResetForTests();
    EXPECT_EQ(SystemInfo::deviceModel(), "KilnDevice");
    // The default is compared with the function that supplies it, not with a literal, so the test
    // holds whichever value that function returns.
    EXPECT_EQ(SystemInfo::IsDebugBuild(), DeviceSettings::DefaultIsDebugBuild());
}

TEST_F(SystemInfoTest, NonsenseSettingsAreRefusedAndNothingChanges) {
    // Each case spoils a single field of otherwise default settings, so a throw can only come from
    // that field. NaN and infinity have their own cases because a check for negative values alone
    // would miss both.
    const std::pair<const char*, std::function<void(DeviceSettings&)>> cases[] = {
        {"no processors", [](DeviceSettings& s) { s.processorCount = 0; }},
        {"negative memory", [](DeviceSettings& s) { s.systemMemorySize = -1; }},
        {"negative graphics memory", [](DeviceSettings& s) { s.graphicsMemorySize = -1; }},
        {"negative frequency", [](DeviceSettings& s) { s.processorFrequency = -2400; }},
        {"battery above full", [](DeviceSettings& s) { s.batteryLevel = 1.5f; }},
        {"battery NaN", [](DeviceSettings& s) { s.batteryLevel = std::numeric_limits<float>::quiet_NaN(); }},
        {"negative API level", [](DeviceSettings& s) { s.androidApiLevel = -1; }},
        {"refresh rate NaN", [](DeviceSettings& s) { s.displayRefreshRate = std::numeric_limits<float>::quiet_NaN(); }},
        {"refresh rate infinite", [](DeviceSettings& s) { s.displayRefreshRate = std::numeric_limits<float>::infinity(); }},
        {"negative refresh rate", [](DeviceSettings& s) { s.displayRefreshRate = -60.0f; }},
    };
    for (const auto& [name, spoil] : cases) {
        DeviceSettings s;
        // This change is valid by itself. If Configure stored fields while still checking others,
        // the model would read "changed" after the throw instead of "KilnDevice".
        s.deviceModel = "changed";
        spoil(s);
        EXPECT_THROW(SystemInfo::Configure(s), System::ArgumentOutOfRangeException) << name;
        EXPECT_EQ(SystemInfo::deviceModel(), "KilnDevice") << name;
    }
    // The single setter enforces the range too; 0.25 then shows that a refusal doesn't block later
    // valid calls.
    EXPECT_THROW(SystemInfo::SetBatteryLevel(-0.5f), System::ArgumentOutOfRangeException);
    SystemInfo::SetBatteryLevel(0.25f);
    EXPECT_FLOAT_EQ(SystemInfo::batteryLevel(), 0.25f);
}

TEST_F(SystemInfoTest, SettersForSingleFacts) {
    SystemInfo::SetDeviceUniqueIdentifier("device-2");
    // Both true and false are set in turn, so one of the two checks has to see a real change
    // whatever the default was.
    SystemInfo::SetDebugBuild(true);
    EXPECT_EQ(SystemInfo::Settings().deviceUniqueIdentifier, "device-2");
    EXPECT_TRUE(SystemInfo::IsDebugBuild());
    SystemInfo::SetDebugBuild(false);
    EXPECT_FALSE(SystemInfo::IsDebugBuild());
}

TEST_F(SystemInfoTest, AndroidFactsCanBeUnknown) {
    EXPECT_EQ(SystemInfo::androidApiLevel(), 33);
    EXPECT_EQ(SystemInfo::displayRefreshRate(), 60.0f);
    // An empty optional is a legal argument meaning "not known". It is the getter that then
    // throws, and with InvalidOperationException, since the caller's request is fine but there is
    // no value to return.
    SystemInfo::SetAndroidApiLevel(std::nullopt);
    SystemInfo::SetDisplayRefreshRate(std::nullopt);
    EXPECT_THROW(SystemInfo::androidApiLevel(), System::InvalidOperationException);
    EXPECT_THROW(SystemInfo::displayRefreshRate(), System::InvalidOperationException);
    // A bad number is a different error from an unknown fact: it is refused at the setter with
    // ArgumentOutOfRangeException.
    EXPECT_THROW(SystemInfo::SetDisplayRefreshRate(-1.0f), System::ArgumentOutOfRangeException);
    EXPECT_THROW(SystemInfo::SetAndroidApiLevel(-3), System::ArgumentOutOfRangeException);
    // Unknown isn't final: setting a number makes the getter work again.
    SystemInfo::SetAndroidApiLevel(21);
    SystemInfo::SetDisplayRefreshRate(120.0f);
    EXPECT_EQ(SystemInfo::androidApiLevel(), 21);
    EXPECT_EQ(SystemInfo::displayRefreshRate(), 120.0f);
    SystemInfo::ResetForTests();
    EXPECT_EQ(SystemInfo::androidApiLevel(), 33);
}

TEST(SystemLanguage, NumberedAsTheEngineWithNames) {
    // These numbers are a contract, so a language inserted in the middle of the enum would shift
    // the later ones and fail here.
    const std::pair<SystemLanguage, int> numbering[] = {
        {SystemLanguage::Afrikaans, 0}, {SystemLanguage::Chinese, 6},  {SystemLanguage::English, 10},
        {SystemLanguage::Japanese, 22}, {SystemLanguage::Korean, 23},  {SystemLanguage::Vietnamese, 39},
        {SystemLanguage::ChineseSimplified, 40}, {SystemLanguage::ChineseTraditional, 41},
        {SystemLanguage::Unknown, 42},
    };
    for (auto [language, value] : numbering) EXPECT_EQ(static_cast<int>(language), value);
    // Going from value to name and back covers all 43 values. It also catches two values sharing a
    // name, because parsing could return only one of them.
    for (int value = 0; value <= 42; ++value) {
        auto language = static_cast<SystemLanguage>(value);
        auto parsed = ParseSystemLanguage(SystemLanguageName(language));
        // ASSERT stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << value;
        EXPECT_EQ(*parsed, language);
    }
    EXPECT_STREQ(SystemLanguageName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
    // Values outside 0 to 42 share the name of value 42, so parsing that name can't give 99 or -1
    // back.
    EXPECT_STREQ(SystemLanguageName(static_cast<SystemLanguage>(99)), "Unknown");
    EXPECT_STREQ(SystemLanguageName(static_cast<SystemLanguage>(-1)), "Unknown");
    // Parsing is case sensitive; the accepted spelling is "English".
    EXPECT_FALSE(ParseSystemLanguage("english").has_value());
}

TEST(DeviceFacts, EnumerationNames) {
    EXPECT_EQ(static_cast<int>(DeviceType::Desktop), 3);
    EXPECT_STREQ(DeviceTypeName(DeviceType::Handheld), "Handheld");
    // As with languages, a number outside the enum gets a usable name instead of an error.
    EXPECT_STREQ(DeviceTypeName(static_cast<DeviceType>(9)), "Unknown");
    EXPECT_EQ(static_cast<int>(OperatingSystemFamily::Linux), 3);
    EXPECT_STREQ(OperatingSystemFamilyName(OperatingSystemFamily::Windows), "Windows");
}
