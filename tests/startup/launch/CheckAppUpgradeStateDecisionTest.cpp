// The version check's pure parts: the upgrade decision table, the version and
// upgrade records as the state reads them, and the upgrade record's address.

#include "startup/launch/AppUpgradeInfo.h"
#include "startup/launch/UpgradeDecision.h"
#include "startup/launch/states/CheckAppUpgradeState.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/RemoteVersion.h"
#include "foundation/config/RuntimeChannelInfo.h"

#include "kiln/base/Clock.h"
#include "kiln/engine/Application.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

namespace LaunchTests {
namespace {

using Launch::AppUpgradeInfo;
using Launch::CheckAppUpgradeState;
using Launch::UpgradeDecision;

// `installed` is the app's own version and `record` the server's; nullopt stands for a record
// without a version, which differs from an empty string only in how it is printed here.
struct UpgradeCase {
    const char* installed;
    std::optional<std::string> record;
    bool upgrade;
    // GoogleTest finds this operator by argument lookup and prints a failing row with it. value_or
    // lets a row without a record print too.
    friend std::ostream& operator<<(std::ostream& out, const UpgradeCase& c) {
        return out << c.installed << " against " << c.record.value_or("(null)");
    }
};

class UpgradeDecisionTable : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(UpgradeDecisionTable, AsksOnlyWhenTheInstalledVersionIsOlder) {
    const UpgradeCase& c = GetParam();
    // Mind the order: the record comes first and the installed version second, the reverse of the
    // fields in UpgradeCase. Swapped, both strings would still compile and turn the answers round.
    EXPECT_EQ(UpgradeDecision::NeedsUpgrade(c.record, c.installed), c.upgrade);
}

// Parts are compared as numbers from the left. For "1.9.9" against "1.10.0" the first parts are
// equal, then 9 is less than 10, so the upgrade is due; compared as text, "9" would come after
// "10". No name generator is given, since versions contain dots, which test names may not; the
// rows are numbered instead.
INSTANTIATE_TEST_SUITE_P(
    Versions, UpgradeDecisionTable,
    ::testing::Values(UpgradeCase{"1.2.3", "1.2.4", true}, UpgradeCase{"1.2.3", "1.2.3", false},
                      UpgradeCase{"1.3.0", "1.2.9", false}, UpgradeCase{"1.9.9", "1.10.0", true},
                      UpgradeCase{"1.10.0", "1.9.9", false},
                      // Missing parts count as 0: the same version written shorter or longer.
                      UpgradeCase{"1.2", "1.2.0", false}, UpgradeCase{"1.2.0", "1.2", false},
                      UpgradeCase{"1.2", "1.2.1", true},
                      // A build newer than the record is never locked out.
                      UpgradeCase{"2.0.0.1", "2.0.0", false}, UpgradeCase{"2.0.0", "2.0.0.1", true},
                      // Parts that are no numbers count as 0.
                      UpgradeCase{"1.a", "1.0", false}, UpgradeCase{"1.0", "1.b.1", true},
                      UpgradeCase{"1.2.3", "1.2.x", false},
                      // A record without a version asks for nothing.
                      UpgradeCase{"1.2.3", "", false}, UpgradeCase{"1.2.3", std::nullopt, false},
                      UpgradeCase{"", "0.0.1", true}));

// The result's sign carries the order: negative when the first version is older, positive when it
// is newer, 0 when they are equal.
TEST(UpgradeDecisionTest, ComparesBothWays) {
    EXPECT_LT(UpgradeDecision::CompareVersions("1.0.9", "1.0.10"), 0);
    EXPECT_GT(UpgradeDecision::CompareVersions("1.0.10", "1.0.9"), 0);
    EXPECT_EQ(UpgradeDecision::CompareVersions("3", "3.0.0.0"), 0);
    // Spaces around a part and a leading plus sign are accepted, so the parts read as 4 and 5.
    EXPECT_EQ(UpgradeDecision::CompareVersions(" 4 .+5", "4.5"), 0) << "read as the integer parse reads a part";
    // A part beyond 32 bits is no integer, so it counts as 0.
    EXPECT_EQ(UpgradeDecision::CompareVersions("1.99999999999", "1.0"), 0);
}

// `name` labels the row in the test's name and in failure output, so it keeps to letters, digits
// and underscores.
struct RecordCase {
    const char* name;
    const char* text;
    bool parses;
    friend std::ostream& operator<<(std::ostream& out, const RecordCase& c) { return out << c.name; }
};

class VersionRecordTable : public ::testing::TestWithParam<RecordCase> {};

// Looks only at whether a record comes back, not at the values read into it.
TEST_P(VersionRecordTable, OnlyOneObjectIsARecord) {
    const RecordCase& c = GetParam();
    std::shared_ptr<RemoteVersion> record = CheckAppUpgradeState::ParseVersionRecord(c.text);
    EXPECT_EQ(record != nullptr, c.parses);
}

// An empty object is still a record, as no member is required. The row "wrong_member_type" is
// valid JSON, but one member that cannot be read refuses the whole text instead of leaving that
// member at its default.
INSTANTIATE_TEST_SUITE_P(
    Texts, VersionRecordTable,
    ::testing::Values(RecordCase{"object", R"({"app_ver":"1.2.3","hot_ver":"4","cfg_ver":"2"})", true},
                      RecordCase{"empty_object", "{}", true}, RecordCase{"empty", "", false},
                      RecordCase{"null", "null", false}, RecordCase{"array", R"([{"app_ver":"1"}])", false},
                      RecordCase{"number", "12", false}, RecordCase{"cut_short", R"({"app_ver":"1.)", false},
                      RecordCase{"wrong_member_type", R"({"test_mode":"yes please"})", false},
                      RecordCase{"html_error_page", "<html>502 Bad Gateway</html>", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppUpgradeInfoTest, ReadsBothAddressesAndRefusesWhatIsNoRecord) {
    std::optional<AppUpgradeInfo> info =
        AppUpgradeInfo::Parse(R"({"marketUrl":"https://store.example/app","appUrl":"https://cdn.example/app.apk"})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->marketUrl, "https://store.example/app");
    EXPECT_EQ(info->appUrl, "https://cdn.example/app.apk");
    // Compares the exact text, so reordering or renaming the members of AppUpgradeInfo breaks this
    // check.
    EXPECT_EQ(System::Json::Serialize(*info), R"({"marketUrl":"https://store.example/app","appUrl":"https://cdn.example/app.apk"})")
        << "members in declaration order";

    std::optional<AppUpgradeInfo> partial = AppUpgradeInfo::Parse(R"({"marketUrl":"https://store.example/app"})");
    ASSERT_TRUE(partial);
    // A missing member stays empty and does not refuse the record, so a caller has to test each
    // address before using it.
    EXPECT_FALSE(partial->appUrl);

    // Covers empty text, JSON that is no object, a member of the wrong type and an object cut
    // short.
    for (const char* bad : {"", "null", "[]", "\"https://x\"", "{\"appUrl\":5}", "{"}) {
        EXPECT_FALSE(AppUpgradeInfo::Parse(bad)) << bad;
    }
}

// The address is built from static state: the remote configuration, the channel record, the
// application's paths and the clock. The fixture resets all four before and after each test so
// that no test sees another's values.
class UpgradeRecordUrlTest : public ::testing::Test {
protected:
    UpgradeRecordUrlTest() {
        // Has to come before Configure, because it also resets the application settings made
        // below.
        Reset();
        KilnEngine::ApplicationSettings settings;
        settings.streamingAssetsPath = scratch.File("streaming");
        KilnEngine::Application::Configure(settings);
    }
    ~UpgradeRecordUrlTest() override { Reset(); }
    static void Reset() {
        AppConst::ResetForTests();
        RuntimeChannelInfo::ResetForTests();
        KilnEngine::Application::ResetForTests();
        System::Clock::Reset();
    }
    // The folder is created first, since an ofstream does not create one. The stream is a
    // temporary, so the file is written and closed by the end of the statement.
    void WriteChannel(const std::string& json) {
        std::filesystem::create_directories(scratch.File("streaming"));
        std::ofstream(scratch.File("streaming/channel.json")) << json;
    }
    // Installs a fresh configuration instead of changing the current one, so only the addresses
    // differ from the defaults.
    static void UseAddresses(std::vector<std::string> addresses) {
        auto config = std::make_shared<RemoteConfig>();
        config->web_addr = std::move(addresses);
        AppConst::set_RemoteConf(config);
    }

    // As a member it is built before the constructor's body, which already needs its path, and it
    // outlives the reset in the destructor's body.
    KilnTests::ScratchFolder scratch{"upgrade-url"};
};

TEST_F(UpgradeRecordUrlTest, FirstAddressChannelAndSubChannelWithLocalTicks) {
    WriteChannel(R"({"channelName":"huawei","subName":"cn","upgradeUrl":"","ossBucket":"b"})");
    UseAddresses({"http://first.example", "http://second.example"});
    // One hour east of UTC: the ticks are the local wall clock's, counted from the year 1.
    constexpr int64_t kUtcMillis = 1700000000000;
    constexpr int64_t kOffsetSeconds = 3600;
    // Fixes the time, so the ticks in the address can be compared exactly.
    System::Clock::Set(std::make_shared<System::FakeClock>(kUtcMillis, kOffsetSeconds));
    // A tick is 100 nanoseconds, 10000 to the millisecond. The local time is 1700000000000 +
    // 3600000 = 1700003600000 ms, or 17000036000000000 ticks, added to those between the year 1
    // and 1970.
    const int64_t ticks = System::Clock::UnixEpochTicks + (kUtcMillis + kOffsetSeconds * 1000) * 10000;
    EXPECT_EQ(CheckAppUpgradeState::UpgradeRecordUrl(),
              "http://first.example/client/apps/huawei_cn.json?time=" + std::to_string(ticks));
}

TEST_F(UpgradeRecordUrlTest, NoSubChannelNoUnderscoreAndNoAddressNoUrl) {
    WriteChannel(R"({"channelName":"official","subName":""})");
    UseAddresses({"http://only.example"});
    const std::string url = CheckAppUpgradeState::UpgradeRecordUrl();
    // rfind with position 0 tests for a prefix. The real clock runs here, so the ticks after
    // "time=" cannot be known.
    EXPECT_EQ(url.rfind("http://only.example/client/apps/official.json?time=", 0), 0u) << url;

    // With no web address the result is an empty string, not a path without a host.
    UseAddresses({});
    EXPECT_EQ(CheckAppUpgradeState::UpgradeRecordUrl(), "");
}

} // namespace
} // namespace LaunchTests
