// Reading the "config" asset: escaped and plain JSON, and every way a text
// can be unusable, which ends the start-up with a message naming the asset,
// member or module but never a configured value.

#include "sdk/core/registry/RegistryTestSupport.h"

#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/config/RegexUnescape.h"

#include <optional>

namespace {

using namespace RegistryTestSupport;
using Quillon::BrennSDK::Services::PresetObject::ServiceManager;
using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::ServiceType;
using Quillon::Config::ConfigManager;
using Quillon::Config::RegexUnescape;

// Adds nothing to RegistryFixture; it only gives these tests a suite name of their own.
class ConfigurationTest : public RegistryFixture {};

// A row with an expected text must unescape to exactly that text. A row with nullopt is malformed
// and must report where the bad sequence begins.
TEST(RegexUnescapeTest, EscapesAndMalformedSequences) {
    struct Row {
        const char* Text;
        std::optional<std::string> Expected;
        size_t ErrorAt = 0;
    };
    const Row rows[] = {
        {R"({\"cfg\":1})", R"({"cfg":1})"},
        {R"(a\\b)", R"(a\b)"},
        {R"(\n\t\r\f\v\a\e)", std::string("\n\t\r\f\v\a\x1B")},
        {R"(\b)", std::string("\b")},
        {R"(\x41\u00e9\u4e2d)", std::string("A\xC3\xA9\xE4\xB8\xAD")},
        {R"(\uD83D\uDE00)", std::string("\xF0\x9F\x98\x80")},
        {R"(\101\0)", std::string("A") + std::string(1, '\0')},
        {R"(\cA\c[)", std::string("\x01\x1B")},
        {R"(\{\}\/\中)", std::string("{}/中")},
        {"plain", std::string("plain")},
        {R"(ab\)", std::nullopt, 2},
        {R"(\x4)", std::nullopt, 0},
        {R"(x\u12G4)", std::nullopt, 1},
        {R"(\uD83D)", std::nullopt, 0},
        {R"(\uDE00)", std::nullopt, 0},
        {R"(\c1)", std::nullopt, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        // An offset that no row expects, so a failing call that never sets it is noticed.
        size_t errorAt = 99;
        EXPECT_EQ(RegexUnescape(row.Text, &errorAt), row.Expected);
        if (!row.Expected) {
            EXPECT_EQ(errorAt, row.ErrorAt);
        }
    }
}

TEST_F(ConfigurationTest, PlainJsonWithEscapesInsideStringsAndEscapedJsonBothWork) {
    // Valid JSON whose texts hold \" and \\: unescaping first would break it.
    nlohmann::ordered_json login = {{"title", "say \"hi\""}, {"path", "C:\\sdk"}};
    std::string plain = ConfigText({{"module_Login_x_QQ", login, {"ILoginService"}}});
    // The same configuration written with escapes throughout.
    std::string escaped;
    // Puts a backslash before each quote and backslash, so one round of unescaping gives back
    // `plain` exactly. A quote already written as \" becomes \\\" here.
    for (char c : plain) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    for (const std::string& text : {plain, escaped}) {
        // Comes before Instance() so that the second round reads its own text and not what the
        // first one left behind.
        ServiceManager::ResetForTests();
        WriteConfig(text);
        const ConfigManager& manager = ConfigManager::Instance();
        EXPECT_EQ(manager.Problem(), "");
        // configStr keeps the text as it was read, so in the second round it still holds the added
        // backslashes although the parsed result is the same.
        EXPECT_EQ(manager.configStr, text);
        ASSERT_TRUE(manager.GetCfg().is_object());
        EXPECT_EQ(manager.GetCfg()["modules"]["module_Login_x_QQ"], login);
        EXPECT_EQ(manager.regionId, "0");
        EXPECT_EQ(manager.webId, "0");
    }
}

TEST_F(ConfigurationTest, UnusableConfigurationsEndTheStartNamingWhatIsMissing) {
    // Stands where a configured value would be, in a form that occurs nowhere else, so the log can
    // be searched for it afterwards.
    const std::string secret = "SECRET-MARKER-7f3a";
    const nlohmann::ordered_json keys = {{"app_key", secret}};
    struct Row {
        const char* Label;
        std::optional<std::string> Text; // nullopt: no asset at all
        std::string Message;
    };
    nlohmann::ordered_json noService;
    noService["cfg"]["0"]["0"]["modules"]["module_Login_x_QQ"] = keys;
    noService["cfg"]["0"]["0"]["service"] = nlohmann::ordered_json::object();
    // A copy of noService with a single change, so the two rows differ only in whether the
    // module's entry is absent or is a text instead of an array.
    nlohmann::ordered_json serviceNotArray = noService;
    serviceNotArray["cfg"]["0"]["0"]["service"]["module_Login_x_QQ"] = secret;
    nlohmann::ordered_json noModules;
    noModules["cfg"]["0"]["0"]["service"] = nlohmann::ordered_json::object();
    nlohmann::ordered_json noRegion;
    noRegion["cfg"]["1"] = keys;
    nlohmann::ordered_json noWeb;
    noWeb["cfg"]["0"]["web"] = keys;
    // The rows fail at successive depths: the asset, its syntax, "cfg", the region, the web level,
    // the modules, and finally the services. The last text is well formed and fails only because
    // no module lists IGatewayService. The "malformed" message stops before the byte offset, since
    // only the beginning of the line is compared.
    const Row rows[] = {
        {"missing", std::nullopt, "ConfigManager: the asset \"config\" is missing"},
        {"empty", std::string(" \n"), "ConfigManager: the asset \"config\" is empty"},
        {"malformed", R"({"cfg": {"app_key": ")" + secret + R"(" ,, }})",
         "ConfigManager: the asset \"config\" is not a JSON object (error at byte "},
        {"not an object", "[\"" + secret + "\"]", "ConfigManager: the asset \"config\" is not a JSON object"},
        {"no cfg", R"({"config": {"app_key": ")" + secret + R"("}})", "ConfigManager: the asset \"config\" has no object \"cfg\""},
        {"no region", noRegion.dump(), "ConfigManager: \"cfg\" has no object \"0\""},
        {"no web", noWeb.dump(), "ConfigManager: \"cfg\".\"0\" has no object \"0\""},
        {"no modules", noModules.dump(), "ConfigFormatAdapter.adapt, the configuration has no object \"modules\""},
        {"module without its service array", noService.dump(),
         "ConfigFormatAdapter.adapt, module module_Login_x_QQ has no \"service\" array"},
        {"service not an array", serviceNotArray.dump(),
         "ConfigFormatAdapter.adapt, module module_Login_x_QQ has no \"service\" array"},
        {"gateway not configured", ConfigText({{"module_Login_x_QQ", keys, {"ILoginService"}}}),
         "ServiceManager, the IGatewayService is not configured"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Label);
        ServiceManager::ResetForTests();
        BindFake<FakeLogin>("QQWebLoginImpl");
        // Clears the file of the row before, so a row without a text really has no asset wherever
        // it stands in the table. Removing a file that does not exist is no error.
        std::filesystem::remove(m_Scratch.File("config.txt"));
        if (row.Text) WriteConfig(*row.Text);
        auto manager = Build();
        std::string failure = LineStartingWith("---------初始化失败----------");
        // rfind with position 0 tests for a prefix, so whatever follows the expected message is
        // ignored.
        EXPECT_EQ(failure.rfind("---------初始化失败----------" + row.Message, 0), 0u) << failure;
        // A failed start still leaves a manager object, which answers lookups with null instead of
        // throwing. That holds for login too, although a fake for it is bound.
        EXPECT_EQ(manager->GetService<Services::IGatewayService>(), nullptr);
        EXPECT_EQ(manager->GetService<Services::ILoginService>("wechat"), nullptr);
        // Searches every captured entry, not just the failure line, and its stack trace too. The
        // malformed row matters most, since JSON parser messages tend to quote the input.
        for (const auto& entry : m_Log.Entries()) {
            EXPECT_EQ(entry.condition.find(secret), std::string::npos) << entry.condition;
            EXPECT_EQ(entry.stackTrace.find(secret), std::string::npos);
        }
    }
}

TEST_F(ConfigurationTest, GatewayInitializeFailureIsLoggedAndTheManagerStaysUsable) {
    BindFake<FakeGateway>("GatewayServiceImpl");
    WriteConfig({{"module_Network_gw_default", {{"authorization", "token"}}, {"IGatewayService"}}});
    FakeGateway::s_FailInitialize = true;
    auto failing = Build();
    EXPECT_EQ(LineStartingWith("---------初始化失败----------"), "---------初始化失败----------probe failed");
    // Both hooks run before Initialize, so the failure comes too late to undo them.
    EXPECT_EQ(Events(), (std::vector<std::string>{"load:gateway", "start:gateway", "initialize"}));
    EXPECT_NE(failing->GetService<Services::IGatewayService>(), nullptr) << "usable all the same";
}

// The fake is bound and configured but implements only the public interface. The start therefore
// gets past "not configured" and stops at the missing inner interface.
TEST_F(ConfigurationTest, GatewayWithoutItsInnerFaceEndsTheStart) {
    BindFake<FakeGatewayService>("GatewayServiceImpl");
    WriteConfig({{"module_Network_gw_default", nlohmann::ordered_json::object(), {"IGatewayService"}}});
    auto manager = Build();
    EXPECT_EQ(LineStartingWith("---------初始化失败----------"),
              "---------初始化失败----------ServiceManager, the IGatewayService is not an IGatewayInnerService");
}

} // namespace
