/*
 * Runs the sign-in services against a fake gateway process, with time moved on by stepped frames.
 * SetUp starts the fake and points the static settings, the trusted CA and the log address pick at
 * it; it builds no services. A test calls StartRun first, which writes the config asset, builds
 * the registry from it and fetches the gateway service. After that Await steps frames until an
 * asynchronous call has its outcome, and EventCounted does the same for telemetry. Much of the
 * state is static and shared between tests, so ResetState runs both before and after each one.
 */
#pragma once
// The sign-in services built by the registry from a "config" asset naming
// the fake gateway's hosts, with the fake log gateway as the telemetry's
// address, the fake's user-centre key as the SDK's and a scriptable
// mini-game sign-in host.

#include "sdk/inprocess/AwaitOutcome.h"
#include "sdk/inprocess/FakeGatewayProcess.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/net/WebRequest.h"
#include "platform/minigame/FakeMiniGameSignIn.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/BigDataEventHelper.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/builtin/BuiltinServices.h"
#include "sdk/core/registry/RegistryTestSupport.h"
#include "sdk/inprocess/InProcessServices.h"
#include "sdk/inprocess/config/SdkSettings.h"
#include "sdk/inprocess/log/LogGateway.h"
#include "sdk/inprocess/log/TolvaneLogger.h"
#include "sdk/inprocess/login/AntiAddictionManager.h"
#include "sdk/inprocess/login/LoginStatusManager.h"
#include "sdk/inprocess/net/GatewayServiceImpl.h"
#include "sdk/inprocess/net/NetworkRequestHelper.h"
#include "sdk/inprocess/net/NetworkStatistics.h"
#include "sdk/inprocess/tools/NetLogHelper.h"
#include "sdk/inprocess/tools/SealedPreferences.h"
#include "support/StepFramesUntil.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LoginTestSupport {

using namespace RegistryTestSupport;
using Json = nlohmann::ordered_json;
namespace Svimpl = Quillon::BrennSDK::Native::Server::Svimpl;

constexpr int kFrameBudget = 6000;
// Given both to the fake and to the gateway module's config, so the two sides agree on the same
// token.
constexpr const char* kBearer = "login-bearer";
constexpr const char* kRedirect = "https://game.example/back";

using InProcessTestSupport::Outcome;

class LoginFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        System::Threading::MainThread::SetCurrentAsMain();
        // TearDown runs after a skip as well, with manager still null, which its reset allows.
        if (KilnTests::kDevServerExe.empty()) GTEST_SKIP() << "the dev server's path was not compiled in";
        KilnEngine::ApplicationSettings settings;
        // Saved data goes into the test's own scratch directory, so one test cannot read what
        // another stored.
        settings.persistentDataPath = m_Scratch.File("data");
        std::filesystem::create_directories(settings.persistentDataPath);
        KilnEngine::Application::Configure(settings);
        KilnEngine::PlayerPrefs::ResetForTests();
        // Must come before the CA file and the address pick are set below, because it also resets
        // WebRequest and Gateway.
        ResetState();
        KilnTests::FakeGatewayProcess::Options options;
        options.bearerToken = kBearer;
        fake = std::make_unique<KilnTests::FakeGatewayProcess>(m_Scratch, options);
        ASSERT_TRUE(fake->Started()) << fake->Output();
        KilnEngine::Networking::WebRequest::SetTrustedCaFile(fake->CaFile());
        Svimpl::SdkSettingsValues sdk;
        sdk.LogGatewayKey = options.logGatewayKey;
        // The overseas and the mainland list both name the fake, so telemetry reaches it whichever
        // value StartRun gets for `mainland`.
        sdk.OverseasLogHosts = fake->Hosts();
        sdk.MainlandLogDcdnHosts = fake->Hosts();
        sdk.UserCentrePublicKey = fake->PublicKey();
        Svimpl::SdkSettings::Set(sdk);
        // Picking index 0 each time makes the choice of log address repeatable.
        Svimpl::Core::Log::Gateway::SetRandomPick([](size_t) { return size_t{0}; });
        // The fixture keeps its own pointer to the object it hands over, so a test can script the
        // sign-in host after SetUp.
        host = std::make_shared<KilnEngine::MiniGame::FakeMiniGameSignIn>();
        KilnEngine::MiniGame::MiniGameHost::SetSignIn(host);
    }
    void TearDown() override {
        // The registry and its services go first, before the static state they work with is reset.
        manager.reset();
        ResetState();
        Svimpl::SdkSettings::Reset();
        KilnEngine::MiniGame::MiniGameHost::ResetForTests();
        RegistryFixture::TearDown();
        KilnEngine::Application::ResetForTests();
        System::Threading::MainThread::ResetForTests();
    }
    // Static, as it touches no member. A new static manager or cache used by the sign-in code
    // belongs in this list, or its state will leak from one test to the next.
    static void ResetState() {
        Svimpl::Login::AntiAddictionManager::ResetForTests();
        Svimpl::Login::LoginStatusManager::ResetForTests();
        Svimpl::Tools::SealedPreferences::ResetForTests();
        KilnEngine::Networking::WebRequest::ResetForTests();
        Svimpl::Net::NetworkRequestHelper::ResetForTests();
        Svimpl::Tools::BigDataEventHelper::ResetForTests();
        Svimpl::Net::NetworkStatistics::Reset();
        Svimpl::Tools::NetLogHelper::ResetForTests();
        Svimpl::Core::Log::TolvaneLogger::ResetForTests();
        Svimpl::Core::Log::Gateway::ResetForTests();
    }

    // The registry of one run: built-ins, the gateway, the sign-ins, the
    // monitor, and the `extra` modules.
    void StartRun(bool mainland = false, Json qq = {{"app_id", "qq-app"}, {"redirect_url", kRedirect}},
                  const std::vector<Module>& extra = {}) {
        // A test may call StartRun again for a second run. The old registry is released before the
        // static parts are reset. Only the request helper and the service manager are reset here:
        // sign-in state and stored preferences stay, unlike with ResetState.
        manager.reset();
        Svimpl::Net::NetworkRequestHelper::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManager::ResetForTests();
        // Both sets of services must be bound before Build, which creates the modules named in the
        // config.
        Svimpl::Core::BuiltinServices::Bind();
        Svimpl::InProcessServices::Bind();
        // Each host becomes one entry: two hosts h1 and h2 give [{"default_host": h1},
        // {"default_host": h2}].
        Json hostList = Json::array();
        for (const std::string& h : fake->Hosts()) hostList.push_back({{"default_host", h}});
        std::vector<Module> modules = {
            {"builtin",
             {{"app_key", "app-key-1"}, {"@game_id", "game-9"}, {"retail_id", "retail-3"}, {"sdk_version", "2.1"},
              {"is_chinese_mainland", mainland}},
             {"IDeviceService", "IPackageService"}},
            {"module_Network_gateway_default",
             {{"authorization", kBearer},
              {"gateway_config",
               Json::array({{{"region", "cn"}, {"routeList", Json::array({{{"protocol", "HTTP"}, {"hostList", hostList}}})}}})}},
             {"IGatewayService"}},
            {"module_Monitor_bigdata_default", Json::object(), {"IBigDataMonitorService"}},
            {"module_Login_x_Device", Json::object(), {"ILoginService"}},
            {"module_Login_x_QQ", qq, {"ILoginService"}},
            {"module_Login_x_WeChat", Json::object(), {"ILoginService"}},
        };
        // The extra modules go to the end, so the order of the built-in ones does not depend on
        // the test.
        modules.insert(modules.end(), extra.begin(), extra.end());
        WriteConfig(modules);
        manager = Build();
        // The cast gives tests the implementation's own methods. If it fails, the ASSERT leaves
        // only StartRun, and the log text is printed to show why the service was not built.
        gateway = std::dynamic_pointer_cast<Svimpl::Net::GatewayServiceImpl>(manager->GetService<Quillon::BrennSDK::Services::IGatewayService>());
        ASSERT_NE(gateway, nullptr) << LogText();
    }
    // Joins the captured log, one entry per line, for use in failure messages.
    std::string LogText() const {
        std::string text;
        for (const auto& entry : m_Log.Entries()) text += entry.condition + "\n";
        return text;
    }
    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        return KilnTests::StepFramesUntil(frames, done, budget);
    }

    // Starts the call without stepping any frame, so a test can act while it is pending and then
    // wait for `done` itself.
    template <class T>
    std::shared_ptr<Outcome<T>> Start(const std::shared_ptr<Brenn::Base::Api::IAwaitable<T>>& awaitable) {
        return InProcessTestSupport::StartAwait(awaitable);
    }
    // Starts the call and steps until it is done. It returns a value, so it cannot use ASSERT:
    // after a timeout the failure is recorded and the caller gets an outcome whose `done` is still
    // false.
    template <class T>
    Outcome<T> Await(const std::shared_ptr<Brenn::Base::Api::IAwaitable<T>>& awaitable) {
        auto outcome = Start(awaitable);
        EXPECT_TRUE(StepUntil([&] { return outcome->done; })) << "no answer";
        return *outcome;
    }

    Json LogState() const { return fake->State()["log"]; }
    // Steps (sending the telemetry) until the fake log gateway counted `count` of `event`.
    bool EventCounted(const char* event, int64_t count) {
        // Each check moves the clock on by half a second, because batches wait for time to pass
        // and plain frames would be slow: a 3 s wait takes about six checks. The comparison is >=,
        // so the wait also ends when more events than asked for have arrived.
        return StepUntil([&] {
            frames.StepBy(0.5f);
            return LogState()["events"].value(event, int64_t{0}) >= count;
        });
    }
    // The body as the fake received it, so tests check what was really sent and not what the
    // client meant to send.
    Json LastBody(const std::string& path) const { return fake->State()["last"][path]["body"]; }

    KilnEngine::FrameDriver frames{0.05f};
    std::unique_ptr<KilnTests::FakeGatewayProcess> fake;
    std::unique_ptr<Quillon::BrennSDK::Services::PresetObject::ServiceManager> manager;
    std::shared_ptr<Svimpl::Net::GatewayServiceImpl> gateway;
    std::shared_ptr<KilnEngine::MiniGame::FakeMiniGameSignIn> host;
};

} // namespace LoginTestSupport
