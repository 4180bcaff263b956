// The operator's settings of the in-process SDK: refused by form, field by
// field, without the value in the error, the current ones kept.

#include "sdk/inprocess/config/SdkSettings.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Quillon::BrennSDK::Native::Server::Svimpl::SdkSettings;
using Quillon::BrennSDK::Native::Server::Svimpl::SdkSettingsValues;

// Uppercase hex is the accepted form: the first refused case below is the same 32 digits in lower
// case.
const std::string kKey = "0123456789ABCDEF0123456789ABCDEF";
// 212 + 4 gives 216 characters, a multiple of four as Base64 needs. The refused key below is 215 +
// 1 = 216 characters too, so only its "!" sets it apart.
const std::string kPublicKey = std::string(212, 'A') + "IDAQ";

class SdkSettingsTest : public ::testing::Test {
protected:
    // The settings are static, so without this reset a test's values would carry over into the
    // next one.
    void TearDown() override { SdkSettings::Reset(); }
};

TEST_F(SdkSettingsTest, WellFormedSettingsAreInstalledAndResetBringsTheCompiledOnesBack) {
    SdkSettingsValues values;
    values.LogGatewayKey = kKey;
    values.OverseasLogHosts = {"log-a.example:18085", "log-b.example"};
    values.MainlandLogDcdnHosts = {"127.0.0.1:4431"};
    values.UserCentrePublicKey = kPublicKey;
    values.BearerToken = "dev-bearer";
    SdkSettings::Set(values);
    EXPECT_EQ(SdkSettings::Current().OverseasLogHosts, values.OverseasLogHosts);
    EXPECT_EQ(SdkSettings::Current().BearerToken, "dev-bearer");
    SdkSettings::Reset();
    EXPECT_EQ(SdkSettings::Current().BearerToken, SdkSettings::Compiled().BearerToken);
}

TEST_F(SdkSettingsTest, ASettingOfTheWrongFormIsRefusedByNameAndTheCurrentOnesStay) {
    // A token that is not the default makes a lost setting visible: both a half-done install and a
    // fall back to other values would change it.
    SdkSettingsValues good;
    good.BearerToken = "kept-token";
    SdkSettings::Set(good);
    struct Case {
        const char* field;
        std::function<void(SdkSettingsValues&)> spoil;
        // A piece of the spoiled value that must not turn up in the error text.
        std::string value;
    };
    // Each row spoils one field of otherwise default values, so the error can only come from that
    // field. The port 99999 is above 65535, the highest there is.
    const std::vector<Case> cases = {
        {"log gateway key", [](SdkSettingsValues& v) { v.LogGatewayKey = "0123456789abcdef0123456789abcdef"; }, "0123456789abcdef"},
        {"log gateway host", [](SdkSettingsValues& v) { v.OverseasLogHosts = {"bad host.example"}; }, "bad host"},
        {"log gateway host", [](SdkSettingsValues& v) { v.OverseasLogDcdnHosts = {"cdn.example:99999"}; }, "99999"},
        {"log gateway host", [](SdkSettingsValues& v) { v.MainlandLogDcdnHosts = {"https://cdn.example"}; }, "https"},
        {"public key", [](SdkSettingsValues& v) { v.UserCentrePublicKey = std::string(215, 'A') + "!"; }, "AAAA!"},
        {"bearer token", [](SdkSettingsValues& v) { v.BearerToken = "two words"; }, "two words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        SdkSettingsValues values;
        c.spoil(values);
        try {
            SdkSettings::Set(values);
            // ADD_FAILURE neither throws nor returns, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const System::ArgumentException& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.field), std::string::npos) << text;
            EXPECT_EQ(text.find(c.value), std::string::npos) << text;
        }
        EXPECT_EQ(SdkSettings::Current().BearerToken, "kept-token");
    }
    // The port is optional, as "log-b.example" above shows, but a colon must be followed by one.
    EXPECT_TRUE(SdkSettings::IsHostEntry("gw.example:443"));
    EXPECT_FALSE(SdkSettings::IsHostEntry("gw.example:"));
    EXPECT_FALSE(SdkSettings::IsHostEntry(".gw.example"));
}

} // namespace
