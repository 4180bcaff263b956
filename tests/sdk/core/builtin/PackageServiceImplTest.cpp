// The in-process package service: its configuration, the log environment
// across runs, the event payload, and its neutral and refused operations.

#include "sdk/core/registry/RegistryTestSupport.h"

#include "kiln/engine/Application.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/BigDataPayHelper.h"
#include "sdk/core/builtin/DeviceServiceImpl.h"
#include "sdk/core/builtin/PackageServiceImpl.h"
#include "sdk/core/config/ConfigResolver.h"
#include "sdk/core/registry/NativeServiceManager.h"

namespace {

using namespace RegistryTestSupport;
using KilnEngine::NetworkReachability;
using Quillon::BrennSDK::Native::Server::Svimpl::Core::DeviceServiceImpl;
using Quillon::BrennSDK::Native::Server::Svimpl::Core::PackageServiceImpl;
using Quillon::BrennSDK::Native::Server::Svimpl::Tools::BigDataPayHelper;
using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::ServiceType;

// Builds a package service over a written configuration and checks what it reads from there, from
// the preferences, from the device service and from a running pay flow. Started gives the tests a
// service with its surroundings in place; the log environment, failure and neutral-operation tests
// construct the service bare to show what works without a start. Preferences, engine settings, the
// service pool and the pay payload are process-wide, so the order of setting, starting and
// cleaning matters throughout.
class PackageServiceImplTest : public RegistryFixture {
protected:
    void TearDown() override {
        // The pay payload is static. A test that ends by an exception before its own cleaning
        // would otherwise hand it to the next test as the whole event payload.
        BigDataPayHelper::CleanEventPayload();
        KilnEngine::Application::ResetForTests();
        RegistryFixture::TearDown();
    }

    // A started package service over the given package module and a device service in the pool.
    std::shared_ptr<PackageServiceImpl> Started(const nlohmann::ordered_json& packageModule) {
        // One test calls this twice, so the manager state of the earlier call is dropped before
        // the new configuration is written.
        Quillon::BrennSDK::Services::PresetObject::ServiceManager::ResetForTests();
        WriteConfig({{"builtin", packageModule, {"IPackageService", "IDeviceService"}}});
        // The parse has to be complete before the package service starts, because its facts come
        // from the parsed module.
        Quillon::Config::ConfigResolver::Instance().Parse()->Await(Brenn::Base::Api::Awaiter::Create<CrossVoid>(
            [](const CrossVoid&) {}, [](std::exception_ptr) { FAIL(); }, Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
        // The device service has to be in the pool before the package service is started, since
        // the event payload is built with it. It is registered but not started itself.
        Svmgr::NativeServiceManager::RegisterService(ServiceType::DeviceService, ImplType::Default,
                                                     std::make_shared<DeviceServiceImpl>());
        auto package = std::make_shared<PackageServiceImpl>();
        package->OnServiceStart();
        return package;
    }
};

// Both spellings of the game entry are present with different values, so the test can tell which
// one is read.
const nlohmann::ordered_json PackageModule = {
    {"app_key", "key-1"},   {"@game_id", "g-7"},          {"game_id", "not-this-one"},
    {"retail_id", "r-2"},   {"sdk_version", "3.1.0"},     {"is_event_payload_header", true},
};

TEST_F(PackageServiceImplTest, PackageFactsComeFromThePackageModule) {
    auto package = Started(PackageModule);
    EXPECT_EQ(package->GetAppKey(), "key-1");
    EXPECT_EQ(package->GetGameId(), "g-7") << "read from \"@game_id\"";
    EXPECT_EQ(package->GetRetailId(), "r-2");
    EXPECT_EQ(package->GetSdkVersion(), "3.1.0");
    EXPECT_TRUE(package->IsEventPayloadHeader());
    EXPECT_NE(package->deviceService, nullptr);
    // The gateway is held weakly, so its absence shows as an expired pointer and does not stop the
    // start.
    EXPECT_TRUE(package->gatewayInnerService.expired()) << "no gateway registered";
    EXPECT_TRUE(Logged("=========  packageConfig ========="));
    // The heading is logged, but the app key must not follow it into the log.
    EXPECT_FALSE(Logged("key-1")) << "the configuration is not logged";

    // With an array as the module, texts are null and flags false; starting does not throw.
    auto bare = Started(nlohmann::ordered_json::array());
    EXPECT_EQ(bare->GetAppKey(), std::nullopt) << "not an object: an empty configuration";
    EXPECT_FALSE(bare->IsEventPayloadHeader());
}

// Three service objects stand for successive runs over the same preferences. The answer is a value
// set earlier, else the stored one, else "PRO".
TEST_F(PackageServiceImplTest, LogEnvironmentAcrossARestart) {
    KilnEngine::ApplicationSettings settings;
    settings.persistentDataPath = m_Scratch.File("persistent");
    // The folder is made before the engine is told of it, so the path exists when something is
    // stored.
    std::filesystem::create_directories(settings.persistentDataPath);
    KilnEngine::Application::Configure(settings);
    KilnEngine::PlayerPrefs::ResetForTests();

    {
        PackageServiceImpl first;
        EXPECT_EQ(first.GetLogEnv(), "PRO") << "nothing set, nothing stored";
        // Empty and null are both ignored, and neither may write the key, as the check at the end
        // of this block shows.
        first.SetLogEnv("");
        first.SetLogEnv(std::nullopt);
        EXPECT_EQ(first.GetLogEnv(), "PRO");
        EXPECT_FALSE(KilnEngine::PlayerPrefs::HasKey(PackageServiceImpl::logEnvKey)) << "the default is not stored";
    }
    {
        PackageServiceImpl second;
        second.SetLogEnv("DEV");
        EXPECT_EQ(second.GetLogEnv(), "DEV");
        // An empty text after a real value does not bring "PRO" back.
        second.SetLogEnv("");
        EXPECT_EQ(second.GetLogEnv(), "DEV") << "an empty environment changes nothing";
        // Saved explicitly, so that the reload below finds the value in storage.
        KilnEngine::PlayerPrefs::Save();
    }
    KilnEngine::PlayerPrefs::ReloadForTests();
    // A new object, so "DEV" can only come from the store and not from a member.
    PackageServiceImpl restarted;
    EXPECT_EQ(restarted.GetLogEnv(), "DEV") << "from the stored preference";
    EXPECT_EQ(KilnEngine::PlayerPrefs::GetString(PackageServiceImpl::logEnvKey), "DEV");
}

TEST_F(PackageServiceImplTest, EventPayload) {
    auto package = Started(PackageModule);
    // Identifier and reachability are set after the start and still appear below, so the payload
    // reads them when it is asked for.
    KilnEngine::SystemInfo::SetDeviceUniqueIdentifier("device-123456");
    KilnEngine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);

    EventPayload payload = package->GetEventPayload().value();
    EXPECT_EQ(payload["device_id"], "device-123456");
    EXPECT_EQ(payload["app_key"], "key-1");
    // The configured retail_id goes out under "virtual_retail_id". The device service's own
    // GetVirtualRetailId, which answers with an empty text, is not the source.
    EXPECT_EQ(payload["virtual_retail_id"], "r-2");
    EXPECT_EQ(payload["network_type"], "NETWORK_WIFI");
    EXPECT_EQ(payload["device_model"], KilnEngine::SystemInfo::deviceModel());
    EXPECT_EQ(payload["log_env"], "PRO");
    // Emulator and root are empty texts here, not the 0 and false that the device service gives
    // for them.
    for (const char* empty : {"network_operator", "client_version", "is_emulator", "is_root"}) {
        EXPECT_EQ(payload[empty], "") << empty;
    }
    // Ten entries are checked by name above; the size catches an entry that is added or lost.
    EXPECT_EQ(payload.size(), 12u);

    // The game's entries over the SDK's; the network as it is now.
    package->SetEventPayload(EventPayload{{"device_model", "from-game"}, {"level", 12}});
    KilnEngine::Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    payload = package->GetEventPayload().value();
    EXPECT_EQ(payload["device_model"], "from-game");
    EXPECT_EQ(payload["level"], 12);
    EXPECT_EQ(payload["network_type"], "NETWORK_4G");

    // What a caller does to its answer changes nothing kept.
    payload["device_id"] = "tampered";
    EXPECT_EQ(package->GetEventPayload().value()["device_id"], "device-123456");

    // Cleaning drops the game's entries; the SDK's own come back.
    package->CleanEventPayload();
    payload = package->GetEventPayload().value();
    EXPECT_FALSE(payload.contains("level"));
    EXPECT_EQ(payload["device_model"], KilnEngine::SystemInfo::deviceModel());

    // While a pay flow holds its payload, that is the whole answer.
    EventPayload pay{{"order", "o-1"}};
    EventPayload bigData{{"amount", 6}, {"customerPayInfo", "card"}};
    BigDataPayHelper::SetEventPayload(&pay, &bigData);
    // The two payloads are merged and customerPayInfo is left out: "order" from the first and
    // "amount" from the second remain. None of the usual entries, such as device_id, is added.
    EXPECT_EQ(package->GetEventPayload(), (EventPayload{{"amount", 6}, {"order", "o-1"}}));
    BigDataPayHelper::CleanEventPayload();
    // With the pay payload cleaned, the ordinary answer is back without a restart of the service.
    EXPECT_TRUE(package->GetEventPayload()->contains("log_env"));
}

// A service that was never started has no device service, and asking for the payload throws
// instead of giving one without an identifier.
TEST_F(PackageServiceImplTest, EventPayloadWithoutADeviceServiceIsAClearFailure) {
    PackageServiceImpl unstarted;
    EXPECT_THROW(unstarted.GetEventPayload(), System::NullReferenceException);
}

TEST_F(PackageServiceImplTest, InitializeAndTheNeutralAndRefusedOperations) {
    // Neither started nor configured, so the operations below may depend on neither.
    PackageServiceImpl package;
    int successes = 0;
    // One awaiter serves three awaits and has to be told of each success, so it is made with Base
    // and not with the OneChance used for the parse.
    auto count = Brenn::Base::Api::Awaiter::Create<CrossVoid>([&](const CrossVoid&) { ++successes; },
                                                              [](std::exception_ptr) {},
                                                              Brenn::Base::Api::Awaiter::AwaiterFlags::Base);
    auto initialize = package.InitializeSDK();
    EXPECT_EQ(successes, 0) << "cold until awaited";
    initialize->Await(count);
    initialize->Await(count);
    package.InitializeSDKWithMigrate("/sandbox")->Await(count);
    // Two awaits of the same result and one of the migrating variant make 3. All three have
    // reported by the time Await returns.
    EXPECT_EQ(successes, 3);

    EXPECT_EQ(package.GetEngineLanguage(), "zh-cn");
    package.SetEngineLanguage("en");
    EXPECT_EQ(package.GetEngineLanguage(), "en");
    EXPECT_FALSE(package.ProvideExitUI());
    EXPECT_FALSE(package.IsDebug());
    // The neutral texts are empty, not null.
    EXPECT_EQ(package.GetPayload(), "");
    EXPECT_EQ(package.GetPackageConfig(), "");
    package.SetGDPRPermission(true);
    package.OnServiceLoad();
    package.OnServiceUnload();
    // Refused operations throw even for plausible arguments, so a caller cannot take a neutral
    // answer for a real one.
    EXPECT_THROW(package.GetServiceProviders("login"), System::NotImplementedException);
    EXPECT_THROW(package.IsServiceExists("ILoginService", "QQ"), System::NotImplementedException);
    EXPECT_THROW(package.InitializeSDKWithMigrate2("/sandbox", "id"), System::NotImplementedException);
}

} // namespace
