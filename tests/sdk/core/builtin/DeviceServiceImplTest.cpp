// The in-process device service: its stable identifier, the engine facts it
// passes on, and the neutral or refused answer of every other operation.

#include "sdk/core/registry/RegistryTestSupport.h"

#include "kiln/engine/Application.h"
#include "sdk/core/ServiceContract.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/builtin/DeviceServiceImpl.h"
#include "sdk/core/config/ConfigResolver.h"
#include "sdk/core/tools/BrennCacheTool.h"

#include <functional>
#include <regex>
#include <set>

namespace {

using namespace RegistryTestSupport;
using KilnEngine::NetworkReachability;
using Quillon::BrennSDK::Native::Server::Svimpl::Core::DeviceServiceImpl;
using Quillon::BrennSDK::Services::PresetObject::FindServiceContract;

// Sets the engine's state, stored preferences or configuration, calls the device service and
// compares its answer with a table row. The identifier, network and mainland tests each go through
// the inputs of one answer. The last test pairs an operation name with a check, then compares the
// collected names with the contract's, so an operation added without a row is noticed. Engine,
// preferences and configuration are shared by the whole process, so what a row depends on has to
// be set before the call that reads it.
class DeviceServiceImplTest : public RegistryFixture {
protected:
    void TearDown() override {
        // Reachability and platform are set through static calls and outlast the test object, so
        // they are put back here, ahead of the base teardown.
        KilnEngine::Application::ResetForTests();
        RegistryFixture::TearDown();
    }
    // Googletest builds a new fixture for each test, but within one test the same service answers
    // row after row. A value kept in the object from an earlier row would therefore show up as a
    // wrong answer.
    DeviceServiceImpl device;
};

// Lower-case hexadecimal in groups of 8, 4, 4, 4 and 12, without braces; upper-case digits do not
// match.
const std::regex GuidText("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");

// The stored value comes first, the engine's second and a new GUID last. Five characters is the
// least length for either of the first two, so "abcd" gives way to "engine-id-1", and "1234" from
// the engine gives way to a GUID.
TEST_F(DeviceServiceImplTest, DeviceIdentifierKeepsOnlyUsableValues) {
    struct Row {
        const char* Stored;
        const char* Engine;
        const char* Expected; // nullptr: a new GUID
    };
    const Row rows[] = {
        {"abcde", "engine-id-1", "abcde"},          // 5 characters: kept
        {"abcd", "engine-id-1", "engine-id-1"},     // 4: replaced by the engine's
        {"", "engine-id-1", "engine-id-1"},
        {"中文中文中", "engine-id-1", "中文中文中"},   // characters, not bytes
        {"", "1234", nullptr},                       // the engine's too short as well
        {"", "", nullptr},
    };
    for (const Row& row : rows) {
        // The rows carry no label, so both inputs go into the trace to tell a failing row from its
        // neighbours.
        SCOPED_TRACE(std::string(row.Stored) + " / " + row.Engine);
        // Each pass leaves an identifier in the preferences. Without this the row with the
        // engine's "1234" would find the identifier stored by the row before it and never reach
        // the GUID.
        KilnEngine::PlayerPrefs::DeleteAll();
        // An empty Stored leaves the key absent instead of storing an empty text, as on a first
        // run.
        if (*row.Stored) KilnEngine::PlayerPrefs::SetString(DeviceServiceImpl::DeviceIdKey, row.Stored);
        KilnEngine::SystemInfo::SetDeviceUniqueIdentifier(row.Engine);
        // A null answer becomes a readable text that fails the comparison, where value() would
        // throw and end the remaining rows.
        std::string id = device.GetMarloDeviceId().value_or("<null>");
        if (row.Expected) {
            EXPECT_EQ(id, row.Expected);
        } else {
            // A generated identifier cannot be known ahead, so only its shape is compared.
            EXPECT_TRUE(std::regex_match(id, GuidText)) << id;
        }
        // Wherever the identifier came from, it has to be written back under the same key. This is
        // what makes a generated one stable.
        EXPECT_EQ(KilnEngine::PlayerPrefs::GetString(DeviceServiceImpl::DeviceIdKey), id);
        EXPECT_EQ(device.GetMarloDeviceId(), id) << "the second call keeps the first's";
    }
}

TEST_F(DeviceServiceImplTest, NetworkTypeFollowsReachability) {
    // The cast 7 is none of the three values above it and has to reach the fallback answer.
    const std::pair<NetworkReachability, const char*> rows[] = {
        {NetworkReachability::NotReachable, "NETWORK_NO"},
        {NetworkReachability::ReachableViaCarrierDataNetwork, "NETWORK_4G"},
        {NetworkReachability::ReachableViaLocalAreaNetwork, "NETWORK_WIFI"},
        {static_cast<NetworkReachability>(7), "NETWORK_UNKNOWN"},
    };
    // The rows share one service, so reachability has to be read on each call and not kept from
    // the first.
    for (const auto& [reachability, expected] : rows) {
        KilnEngine::Application::SetInternetReachability(reachability);
        EXPECT_EQ(device.GetNetworkType(), expected);
    }
}

// JSON true and the text "True" both count as true. A false, absent or null entry, a module that
// is not an object and a missing module all give false without an exception.
TEST_F(DeviceServiceImplTest, ChineseMainlandFromTheDeviceModule) {
    struct Row {
        const char* Label;
        // An empty object is a module that lacks the entry, while nullopt leaves the whole module
        // out; both cases have a row.
        std::optional<nlohmann::ordered_json> Config; // nullopt: no device module
        bool Expected;
    };
    const Row rows[] = {
        {"true", nlohmann::ordered_json{{"is_chinese_mainland", true}}, true},
        {"text", nlohmann::ordered_json{{"is_chinese_mainland", "True"}}, true},
        {"false", nlohmann::ordered_json{{"is_chinese_mainland", false}}, false},
        {"absent", nlohmann::ordered_json::object(), false},
        {"null", nlohmann::ordered_json{{"is_chinese_mainland", nullptr}}, false},
        {"not an object", nlohmann::ordered_json::array({true}), false},
        {"no module", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Label);
        // The manager is process-wide, so each row starts it over before writing its own
        // configuration.
        Quillon::BrennSDK::Services::PresetObject::ServiceManager::ResetForTests();
        std::vector<Module> modules;
        // For nullopt the list stays empty, and parsing a configuration without modules still has
        // to succeed.
        if (row.Config) modules.push_back({"builtin", *row.Config, {"IDeviceService"}});
        WriteConfig(modules);
        // The configuration has to be written before this and parsed by the time Await returns,
        // because the service below is started straight away. A parse error is reported as a
        // failure of the row.
        Quillon::Config::ConfigResolver::Instance().Parse()->Await(Brenn::Base::Api::Awaiter::Create<CrossVoid>(
            [](const CrossVoid&) {}, [](std::exception_ptr) { FAIL(); }, Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
        // A new service for each row: the fixture's own would still hold true from the first row
        // when the next one checks the state before the start.
        DeviceServiceImpl fresh;
        EXPECT_FALSE(fresh.IsChineseMainland()) << "false until started";
        // The module is read at the start, not in the constructor, so this has to follow the
        // parse.
        fresh.OnServiceStart();
        EXPECT_EQ(fresh.IsChineseMainland(), row.Expected);
    }
}

// How an operation must answer.
enum class Answer { Empty, FalseOrZero, Nothing, NotImplemented, Fact };

// Runs the whole interface through one table. The service is never started here, which is why
// IsChineseMainland is expected to be false.
TEST_F(DeviceServiceImplTest, EveryOperationAnswersAsDescribed) {
    KilnEngine::DeviceSettings settings;
    settings.deviceModel = "Pixel Kiln";
    settings.operatingSystem = "Android OS 14 / API-34";
    // The upper-case region shows that the language is lowered: "en-GB" comes back as "en-gb".
    settings.cultureName = "en-GB";
    KilnEngine::SystemInfo::Configure(settings);
    // The platform deliberately disagrees with the operating system text above. GetDeviceOs has to
    // follow the platform and answer "WebGL", while GetOsVersion passes the Android text on
    // unchanged.
    KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::WebGLPlayer);

    int callbacks = 0;
    // The generic lambda fits all four callback types, and its copies share the one counter by
    // reference.
    auto count = [&callbacks](auto&&...) { ++callbacks; };
    const System::Action<> action = count;
    const System::Action<CrossBool> boolCallback = count;
    const System::Action<OptionalText> textCallback = count;
    const System::Action<int32_t> intCallback = count;
    const std::optional<std::vector<std::string>> permissions = std::vector<std::string>{"camera"};
    DeviceServiceImpl& d = device;

    struct Row {
        const char* Operation;
        // Only NotImplemented changes what the loop below does; the other kinds tell the reader
        // what Check compares.
        Answer Kind;
        std::function<void()> Check;
    };
    // An absent text does not equal an empty one, so the Empty rows demand a present, empty
    // answer.
    auto text = [](OptionalText value, const char* expected) { EXPECT_EQ(value, expected); };
    // The checks capture locals by reference and run only in the loop below, while those locals
    // are alive. The identifier and NETWORK_WIFI rows rest on engine defaults, since this test
    // sets neither.
    const std::vector<Row> rows = {
        {"GetMarloDeviceId", Answer::Fact, [&] { EXPECT_EQ(d.GetMarloDeviceId(), settings.deviceUniqueIdentifier); }},
        {"GetDeviceType", Answer::Fact, [&] { text(d.GetDeviceType(), "Pixel Kiln"); }},
        {"GetDeviceOs", Answer::Fact, [&] { text(d.GetDeviceOs(), "WebGL"); }},
        {"GetOsVersion", Answer::Fact, [&] { text(d.GetOsVersion(), "Android OS 14 / API-34"); }},
        {"GetNetworkType", Answer::Fact, [&] { text(d.GetNetworkType(), "NETWORK_WIFI"); }},
        {"GetDeviceLanguage", Answer::Fact, [&] { text(d.GetDeviceLanguage(), "en-gb"); }},
        {"IsChineseMainland", Answer::Fact, [&] { EXPECT_FALSE(d.IsChineseMainland()); }},

        {"GetDeviceLanguageCode", Answer::Empty, [&] { text(d.GetDeviceLanguageCode(), ""); }},
        {"PasteClipboard", Answer::Empty, [&] { text(d.PasteClipboard(), ""); }},
        {"GetNetworkCode", Answer::Empty, [&] { text(d.GetNetworkCode(), ""); }},
        {"GetDeviceCountryCode", Answer::Empty, [&] { text(d.GetDeviceCountryCode(), ""); }},
        {"GetIpAddress", Answer::Empty, [&] { text(d.GetIpAddress(), ""); }},
        {"GetPackageResourcePath", Answer::Empty, [&] { text(d.GetPackageResourcePath(), ""); }},
        {"GetVirtualRetailId", Answer::Empty, [&] { text(d.GetVirtualRetailId(), ""); }},
        {"GetMacAddress", Answer::Empty, [&] { text(d.GetMacAddress(), ""); }},
        {"GetClientVersion", Answer::Empty, [&] { text(d.GetClientVersion(), ""); }},
        {"GetClientVersionCode", Answer::Empty, [&] { text(d.GetClientVersionCode(), ""); }},
        {"GetAndroidId", Answer::Empty, [&] { text(d.GetAndroidId(), ""); }},
        {"GetIMEI", Answer::Empty, [&] { text(d.GetIMEI(), ""); }},
        {"GetIMSI", Answer::Empty, [&] { text(d.GetIMSI(), ""); }},
        {"GetPackageName", Answer::Empty, [&] { text(d.GetPackageName(), ""); }},
        {"GetTimeZone", Answer::Empty, [&] { text(d.GetTimeZone(), ""); }},
        {"GetIDFA", Answer::Empty, [&] { text(d.GetIDFA(), ""); }},
        {"GetIDFV", Answer::Empty, [&] { text(d.GetIDFV(), ""); }},

        {"IsStorageEnough", Answer::FalseOrZero, [&] { EXPECT_FALSE(d.IsStorageEnough(1)); }},
        {"IsNotchScreen", Answer::FalseOrZero, [&] { EXPECT_FALSE(d.IsNotchScreen()); }},
        {"GetCPUMaxFrequency", Answer::FalseOrZero, [&] { EXPECT_EQ(d.GetCPUMaxFrequency(), 0); }},
        {"GetCPUMinFrequency", Answer::FalseOrZero, [&] { EXPECT_EQ(d.GetCPUMinFrequency(), 0); }},
        {"IsPermissionGranted", Answer::FalseOrZero, [&] { EXPECT_FALSE(d.IsPermissionGranted(permissions)); }},
        {"IsGDPRPermissionRequired", Answer::FalseOrZero, [&] { EXPECT_FALSE(d.IsGDPRPermissionRequired()); }},
        {"GetPower", Answer::FalseOrZero, [&] { EXPECT_EQ(d.GetPower(), 0.0f); }},
        {"GetTotalMemory", Answer::FalseOrZero, [&] { EXPECT_EQ(d.GetTotalMemory(), 0); }},
        {"IsRoot", Answer::FalseOrZero, [&] { EXPECT_FALSE(d.IsRoot()); }},
        {"IsEmulator", Answer::FalseOrZero, [&] { EXPECT_EQ(d.IsEmulator(), 0); }},
        {"IsAndroidOnPC", Answer::FalseOrZero, [&] { EXPECT_EQ(d.IsAndroidOnPC(), 0); }},
        {"IsSupportGoogleServices", Answer::FalseOrZero, [&] { EXPECT_FALSE(d.IsSupportGoogleServices()); }},
        {"GetDeviceVolume", Answer::FalseOrZero, [&] { EXPECT_EQ(d.GetDeviceVolume(), 0.0f); }},
        {"IsPillScreen", Answer::FalseOrZero, [&] { EXPECT_FALSE(d.IsPillScreen()); }},
        {"GetTrackingAuthorizationStatus", Answer::FalseOrZero, [&] { EXPECT_EQ(d.GetTrackingAuthorizationStatus(), 0); }},

        {"HideBar", Answer::Nothing, [&] { d.HideBar(); }},
        {"CopyClipboard", Answer::Nothing, [&] { d.CopyClipboard("text"); }},
        {"SetMemoryWarningMonitor", Answer::Nothing, [&] { d.SetMemoryWarningMonitor(action); }},
        {"Exit", Answer::Nothing, [&] { d.Exit(); }},
        {"RequestPermission", Answer::Nothing, [&] { d.RequestPermission(permissions, boolCallback); }},
        {"RelaunchApplication", Answer::Nothing, [&] { d.RelaunchApplication(); }},
        {"GetAaid", Answer::Nothing, [&] { d.GetAaid(textCallback); }},
        {"GetOaid", Answer::Nothing, [&] { d.GetOaid(textCallback); }},
        {"ShowAuthorizeIDFAView", Answer::Nothing, [&] { d.ShowAuthorizeIDFAView(intCallback); }},

        {"GetCurrentMemory", Answer::NotImplemented, [&] { d.GetCurrentMemory(); }},
        {"GetSafeRectArea", Answer::NotImplemented, [&] { d.GetSafeRectArea(); }},
        {"SaveImageToPhoto", Answer::NotImplemented, [&] { d.SaveImageToPhoto("a.png"); }},
        {"IsMuted", Answer::NotImplemented, [&] { d.IsMuted(); }},
        {"GetInstallType", Answer::NotImplemented, [&] { d.GetInstallType(); }},
        {"GetFreeMemory", Answer::NotImplemented, [&] { d.GetFreeMemory(); }},
        {"CheckIOSPermissionGranted", Answer::NotImplemented, [&] { d.CheckIOSPermissionGranted("camera"); }},
    };

    std::set<std::string> covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Operation);
        covered.insert(row.Operation);
        // A refused operation is judged by the exception type alone and its result is dropped. In
        // the other rows an exception fails that row and the loop goes on.
        if (row.Kind == Answer::NotImplemented) {
            EXPECT_THROW(row.Check(), System::NotImplementedException);
        } else {
            EXPECT_NO_THROW(row.Check());
        }
    }
    // Checked after the loop, when the five operations that take a callback have all run. A caller
    // that waits for one of these callbacks gets no answer.
    EXPECT_EQ(callbacks, 0) << "no callback argument is ever called";
    // Load and unload are not among the contract's operations, so they have no row and only have
    // to return without an exception.
    d.OnServiceLoad();
    d.OnServiceUnload();

    std::set<std::string> operations;
    for (const auto& op : FindServiceContract("IDeviceService")->Operations) operations.insert(std::string(op.Operation));
    // The rows add up the same way: 7 facts, 17 empty texts, 15 false or zero, 9 that do nothing
    // and 7 refused make 55.
    EXPECT_EQ(operations.size(), 55u);
    EXPECT_EQ(covered, operations) << "every operation of the interface has its row";
}

} // namespace
