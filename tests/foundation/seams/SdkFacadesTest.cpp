/*
 * Covers the process-wide SdkFacades holder and the neutral implementation it gives when nothing
 * else is installed. The neutral facade answers queries with fixed values and invokes callbacks
 * before the call returns. Tests then install a fake through Set and check that Current follows
 * it, and that SdkDeviceId reads its value through whichever facade is current. Since the holders
 * are global, the fixture resets them on both sides of each test.
 */
#include "foundation/config/seams/SdkDeviceId.h"
#include "foundation/seams/sdk/NeutralSdkFacades.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Kiln.h"
#include "sdk/core/ErrorCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Foundation::Seams::ISdkFacades;
using Foundation::Seams::NeutralSdkFacades;
using Foundation::Seams::SdkDeviceId;
using Foundation::Seams::SdkFacades;

// Quotes present text so that a missing value, printed as null, cannot be confused with an empty
// string or with the word "null".
std::string Text(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "null";
}

class SdkFacadesTest : public ::testing::Test {
protected:
    // Resetting here as well as in TearDown keeps a test independent of whatever ran earlier in
    // the same process.
    void SetUp() override {
        KilnEngine::Kiln::ResetForTests();
        SdkFacades::Reset();
        SdkDeviceId::Reset();
    }
    void TearDown() override {
        SdkFacades::Reset();
        SdkDeviceId::Reset();
        KilnEngine::Kiln::ResetForTests();
    }
};

// Every answer of the default, which is what the facades give on failure.
TEST_F(SdkFacadesTest, DefaultAnswersTheNeutralValues) {
    // Each row turns its answer into text, so results of different types share one comparison.
    // Booleans pass through std::to_string and therefore appear as 0 or 1.
    struct Case {
        const char* operation;
        std::function<std::string(ISdkFacades&)> ask;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Initialized", [](ISdkFacades& f) { return std::to_string(f.Initialized()); }, "0"},
        {"GetDeviceId", [](ISdkFacades& f) { return Text(f.GetDeviceId()); }, "null"},
        {"GetDeviceCountryCode", [](ISdkFacades& f) { return Text(f.GetDeviceCountryCode()); }, "null"},
        {"GetDeviceOS", [](ISdkFacades& f) { return Text(f.GetDeviceOS()); }, "null"},
        {"GetNetworkCode", [](ISdkFacades& f) { return Text(f.GetNetworkCode()); }, "null"},
        {"GetOSVersion", [](ISdkFacades& f) { return Text(f.GetOSVersion()); }, "null"},
        {"GetNetworkType", [](ISdkFacades& f) { return Text(f.GetNetworkType()); }, "null"},
        {"GetDeviceType", [](ISdkFacades& f) { return f.GetDeviceType(); }, "unknow"},
        {"GetTotalMemory", [](ISdkFacades& f) { return std::to_string(f.GetTotalMemory()); }, "0"},
        {"GetCurrentMemory",
         [](ISdkFacades& f) {
             // Both are output parameters; an implementation that left them untouched would yield
             // "77,88" instead of "0,0".
             int unique = 77, total = 88; // stale values must be overwritten
             f.GetCurrentMemory(unique, total);
             return std::to_string(unique) + "," + std::to_string(total);
         },
         "0,0"},
        {"IsEmulator", [](ISdkFacades& f) { return std::to_string(f.IsEmulator()); }, "-1"},
        {"IsStorageEnough(0)", [](ISdkFacades& f) { return std::to_string(f.IsStorageEnough(0)); }, "1"},
        {"IsStorageEnough(huge)", [](ISdkFacades& f) { return std::to_string(f.IsStorageEnough(1 << 30)); }, "1"},
        {"GetTrackingAuthorizationStatus",
         [](ISdkFacades& f) { return std::to_string(f.GetTrackingAuthorizationStatus()); }, "-1"},
        {"GetMarloDeviceId", [](ISdkFacades& f) { return "\"" + f.GetMarloDeviceId() + "\""; }, "\"\""},
        {"GetAppKey", [](ISdkFacades& f) { return "\"" + f.GetAppKey() + "\""; }, "\"\""},
    };
    std::shared_ptr<ISdkFacades> facades = SdkFacades::Current();
    ASSERT_NE(facades, nullptr);
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the
        // operation name tells which row failed.
        EXPECT_EQ(c.ask(*facades), c.expected) << c.operation;
    }
}

// The calls back come at once, exactly once, and an initialisation without an
// SDK never reads as success.
TEST_F(SdkFacadesTest, DefaultCallsBackAtOnceAndInitialisationFails) {
    using namespace Quillon::BrennSDK::Native::Server::Sverror::main::business;
    std::shared_ptr<ISdkFacades> facades = SdkFacades::Current();

    // Collecting calls in a vector checks both timing and count: size 1 right after the call means
    // that the callback ran synchronously and did not repeat. The lambdas capture locals by
    // reference, which suits callbacks that finish within the call.
    std::vector<std::tuple<int, int>> inits;
    facades->InitializeSDK([&](int code, int subCode) { inits.emplace_back(code, subCode); });
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0], std::make_tuple(init::sdk_not_ready, 0));
    // Guards the constant itself: were sdk_not_ready ever 0, the previous comparison would still
    // pass while callers saw the success code.
    EXPECT_NE(std::get<0>(inits[0]), 0);
    EXPECT_FALSE(facades->Initialized());

    std::vector<std::tuple<int, int, int>> authorizations;
    facades->ShowAuthorizeIDFAView(
        [&](int code, int subCode, int status) { authorizations.emplace_back(code, subCode, status); });
    ASSERT_EQ(authorizations.size(), 1u);
    // The status of -1 matches what GetTrackingAuthorizationStatus answers in the table above.
    EXPECT_EQ(authorizations[0], std::make_tuple(init::sdk_not_ready, 0, -1));

    std::vector<std::tuple<int, int, bool, int>> homePages;
    facades->ShowHomePage([&](int code, int subCode, bool accepted, int versionFlag) {
        homePages.emplace_back(code, subCode, accepted, versionFlag);
    });
    ASSERT_EQ(homePages.size(), 1u);
    // Unlike initialisation, the home page reports code 0 and accepted, so a caller waiting on it
    // can carry on without an SDK.
    EXPECT_EQ(homePages[0], std::make_tuple(0, 0, true, 2));

    // Scripts may pass no callback; the operations without an answer do nothing.
    EXPECT_NO_THROW(facades->InitializeSDK(nullptr));
    EXPECT_NO_THROW(facades->ShowAuthorizeIDFAView(nullptr));
    EXPECT_NO_THROW(facades->ShowHomePage(nullptr));
    EXPECT_NO_THROW(facades->Exit());
    EXPECT_NO_THROW(facades->RelaunchApplication());
    EXPECT_NO_THROW(facades->ShowFAQ(Quillon::BrennSDK::Services::CustomerInfo{}));
    EXPECT_NO_THROW(facades->InstallApk("/tmp/app.apk"));
    EXPECT_NO_THROW(facades->ShareAppMessage("t", "u", "id", "p", "q"));
}

// Inherits the neutral answers and overrides the device id alone, so a test can tell overridden
// behaviour from the default. The call counter rises before the optional throw, so failed reads
// are counted too.
class FakeFacades final : public NeutralSdkFacades {
public:
    std::optional<std::string> deviceId;
    bool throwOnDeviceId = false;
    int deviceIdCalls = 0;

    std::optional<std::string> GetDeviceId() override {
        ++deviceIdCalls;
        if (throwOnDeviceId) throw std::runtime_error("device service broke");
        return deviceId;
    }
};

TEST_F(SdkFacadesTest, SetInstallsAFakeAndResetOrNullRestoresTheDefault) {
    // Kept until the end of the test to show that shared ownership outlives the replacements made
    // below.
    std::shared_ptr<ISdkFacades> neutral = SdkFacades::Current();
    auto fake = std::make_shared<FakeFacades>();
    fake->deviceId = "dev-42";

    SdkFacades::Set(fake);
    EXPECT_EQ(SdkFacades::Current(), fake);
    EXPECT_EQ(SdkFacades::Current()->GetDeviceId(), "dev-42");
    // What the fake leaves alone keeps its neutral answer.
    EXPECT_EQ(SdkFacades::Current()->GetDeviceType(), "unknow");

    SdkFacades::Reset();
    EXPECT_NE(SdkFacades::Current(), fake);
    EXPECT_EQ(SdkFacades::Current()->GetDeviceId(), std::nullopt);

    SdkFacades::Set(fake);
    // Installing the fake again first means that the null Set has something to undo; without it
    // the check would pass on the default left by Reset.
    SdkFacades::Set(nullptr);
    ASSERT_NE(SdkFacades::Current(), nullptr);
    EXPECT_EQ(SdkFacades::Current()->GetDeviceId(), std::nullopt);

    // A facade held by a caller stays usable after it was replaced.
    EXPECT_EQ(neutral->GetDeviceType(), "unknow");
}

// The configuration's device-id seam reads through the device facade by default.
TEST_F(SdkFacadesTest, ConfigurationDeviceIdReadsThroughTheDeviceFacade) {
    // Read once before the fake is installed: the later "dev-7" then shows that the facade is
    // looked up on each read, not remembered from the first.
    EXPECT_EQ(SdkDeviceId::GetDeviceId(), std::nullopt);

    auto fake = std::make_shared<FakeFacades>();
    fake->deviceId = "dev-7";
    SdkFacades::Set(fake);
    EXPECT_EQ(SdkDeviceId::GetDeviceId(), "dev-7");
    // One read of the seam costs exactly one call to the facade.
    EXPECT_EQ(fake->deviceIdCalls, 1);

    // A facade breaking its no-throw promise still reads as no id.
    fake->throwOnDeviceId = true;
    // Must exist before the failing read, so that the logged exception text falls within the
    // capture.
    KilnEngine::LogCapture capture;
    EXPECT_EQ(SdkDeviceId::GetDeviceId(), std::nullopt);
    EXPECT_TRUE(capture.Contains("device service broke"));

    // The fake would still throw, so the final null comes from the restored neutral facade, not
    // from the failure path.
    SdkFacades::Reset();
    EXPECT_EQ(SdkDeviceId::GetDeviceId(), std::nullopt);
}

} // namespace
