// The in-process gateway service built by the registry from a "config"
// asset naming the fake gateway's hosts: the gateway headers as the fake
// receives them, the sealed bearer token across restarts, Initialize with
// its one "client_open", and the operations the in-process path lacks.

#include "sdk/inprocess/net/GatewayServiceImpl.h"

#include "sdk/inprocess/FakeGatewayProcess.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/BigDataEventHelper.h"
#include "sdk/core/builtin/BuiltinServices.h"
#include "sdk/core/errors/GatewayError.h"
#include "sdk/core/registry/RegistryTestSupport.h"
#include "sdk/core/services/IBigDataMonitorService.h"
#include "sdk/inprocess/InProcessServices.h"
#include "sdk/inprocess/log/TolvaneLogger.h"
#include "sdk/inprocess/net/NetworkStatistics.h"
#include "sdk/inprocess/tools/NetLogHelper.h"
#include "sdk/inprocess/config/SdkSettings.h"
#include "sdk/inprocess/net/GatewayPath.h"
#include "sdk/inprocess/net/NetworkRequestHelper.h"
#include "sdk/inprocess/tools/SealedPreferences.h"
#include "support/StepFramesUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace RegistryTestSupport;
using Quillon::BrennSDK::Native::Server::Svimpl::Net::GatewayPath;
using Quillon::BrennSDK::Native::Server::Svimpl::Net::GatewayServiceImpl;
using Quillon::BrennSDK::Native::Server::Svimpl::Net::NetworkRequestHelper;
using Quillon::BrennSDK::Native::Server::Svimpl::Tools::SealedPreferences;
using Quillon::BrennSDK::Native::Server::Sverror::GatewayError;
using Quillon::BrennSDK::Services::GatewayRequestInfo;
using Quillon::BrennSDK::Services::GatewayRespondInfo;
using Brenn::Base::Api::Awaiter;
using Json = nlohmann::ordered_json;

// Builds the gateway service through the registry from a written config and runs it over TLS
// against a fake gateway process. Requests finish while the tests step frames, so nothing
// completes until a helper such as Send or Initialized drives the frame loop, and this budget
// bounds how long they try. StartRun stands for one run of the game: it can be called again within
// a test while the fake and the stored preferences stay. Results are read from the fake's state,
// the log, and a monitor that records events in static storage.
constexpr int kFrameBudget = 5000;
// Given both to the fake and to the module's config, so requests pass the bearer check unless a
// test sets another token.
constexpr const char* kConfigBearer = "config-bearer";

// Stands in for the big data monitor and remembers what was reported. The registry creates the
// instance, so the record is static and tests reach it without a pointer to the service.
class RecordingMonitor : public Services::IBigDataMonitorService {
public:
    // A missing tag is recorded as an empty string, so the number of tags stays equal to the
    // number of calls. A call without a payload leaves the last one in place.
    void DoMonitor(const OptionalText& msgTag, const std::optional<EventPayload>& extra) override {
        tags().push_back(msgTag.value_or(""));
        if (extra) last() = *extra;
    }
    // Lives as long as the test process, which is why SetUp clears it before a test counts events.
    static std::vector<std::string>& tags() {
        static std::vector<std::string> s_Tags;
        return s_Tags;
    }
    static EventPayload& last() {
        static EventPayload s_Last;
        return s_Last;
    }
};

// SetUp starts one fake per test, and StartRun builds the registry and gateway against it as often
// as the test needs.
class GatewayServiceImplThreaded : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // The skip returns from SetUp at once, but gtest still runs TearDown. TearDown must
        // therefore not touch the fake, which is null in that case.
        if (KilnTests::kDevServerExe.empty()) GTEST_SKIP() << "the dev server's path was not compiled in";
        KilnEngine::ApplicationSettings settings;
        settings.persistentDataPath = m_Scratch.File("data");
        std::filesystem::create_directories(settings.persistentDataPath);
        KilnEngine::Application::Configure(settings);
        KilnEngine::PlayerPrefs::ResetForTests();
        SealedPreferences::ResetForTests();
        KilnEngine::Networking::WebRequest::ResetForTests();
        NetworkRequestHelper::ResetForTests();
        RecordingMonitor::tags().clear();

        KilnTests::FakeGatewayProcess::Options options;
        options.bearerToken = kConfigBearer;
        fake = std::make_unique<KilnTests::FakeGatewayProcess>(m_Scratch, options);
        ASSERT_TRUE(fake->Started()) << fake->Output();
        // The requests use TLS, so the fake's own CA file has to be trusted before the first one.
        // The file belongs to the running process, hence the check that it started.
        KilnEngine::Networking::WebRequest::SetTrustedCaFile(fake->CaFile());
    }
    // The registry goes first, then the static state of the networking, storage and logging code,
    // so nothing leaks into the next test. The application's settings go last.
    void TearDown() override {
        manager.reset();
        NetworkRequestHelper::ResetForTests();
        KilnEngine::Networking::WebRequest::ResetForTests();
        SealedPreferences::ResetForTests();
        Quillon::BrennSDK::Native::Server::Svimpl::Tools::BigDataEventHelper::ResetForTests();
        Quillon::BrennSDK::Native::Server::Svimpl::Net::NetworkStatistics::Reset();
        Quillon::BrennSDK::Native::Server::Svimpl::Tools::NetLogHelper::ResetForTests();
        Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::TolvaneLogger::ResetForTests();
        RegistryFixture::TearDown();
        KilnEngine::Application::ResetForTests();
    }

    // The registry of a run: built-ins, the gateway and a recording monitor.
    void StartRun(std::vector<std::string> hosts) {
        // The old registry is destroyed before the static state it was built on is reset and bound
        // anew.
        manager.reset();
        NetworkRequestHelper::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManager::ResetForTests();
        Quillon::BrennSDK::Native::Server::Svimpl::Core::BuiltinServices::Bind();
        Quillon::BrennSDK::Native::Server::Svimpl::InProcessServices::Bind();
        BindFake<RecordingMonitor>("BigDataMonitorServiceImpl");
        Json hostList = Json::array();
        // An empty list of hosts gives a route without hosts, which is how a test makes the probe
        // fail.
        for (const std::string& host : hosts) hostList.push_back({{"default_host", host}});
        // The values are distinct, so the header test can tell which setting a header came from.
        // The monitor interface has its own module here, which leads the registry to the recording
        // fake.
        WriteConfig({
            {"builtin", {{"app_key", "app-key-1"}, {"@game_id", "game-9"}, {"retail_id", "retail-3"}, {"sdk_version", "2.1"}},
             {"IDeviceService", "IPackageService"}},
            {"module_Network_gateway_default",
             {{"authorization", kConfigBearer},
              {"requestTimeOut", 0},
              {"gateway_config", Json::array({{{"region", "cn"}, {"routeList", Json::array({{{"protocol", "HTTP"}, {"hostList", hostList}}})}}})}},
             {"IGatewayService"}},
            {"module_Monitor_bigdata_default", Json::object(), {"IBigDataMonitorService"}},
        });
        manager = Build();
        // The cast to the implementation gives tests access to members beyond the service
        // interface. If it fails, the assertion ends StartRun but not the test that called it.
        gateway = std::dynamic_pointer_cast<GatewayServiceImpl>(manager->GetService<Services::IGatewayService>());
        ASSERT_NE(gateway, nullptr) << LogText();
    }
    std::string LogText() const {
        std::string text;
        for (const auto& entry : m_Log.Entries()) text += entry.condition + "\n";
        return text;
    }
    // True means that initialisation has ended, with success or with failure. Callers have to
    // check the log or isInstallFinish to learn which.
    bool Initialized() {
        return KilnTests::StepFramesUntil(frames, [&] { return Logged("---------初始化成功----------") || Logged("初始化失败"); },
                                          kFrameBudget);
    }
    // A code of 0 with done set is success. A GatewayError leaves its own code, and another
    // exception leaves -1.
    struct Sent {
        bool done = false;
        int32_t code = 0;
        std::string body;
    };
    // The callbacks write to a local variable through references, so the frames are stepped here
    // until one of them has run, before the result is returned. A missing respond and a missing
    // body both read as an empty string.
    Sent Send(const std::optional<GatewayRequestInfo>& request) {
        Sent sent;
        gateway->Distribute(request)->Await(Awaiter::Create<std::optional<GatewayRespondInfo>>(
            [&sent](const std::optional<GatewayRespondInfo>& respond) {
                sent.done = true;
                sent.body = respond ? respond->Body.value_or("") : "";
            },
            [&sent](std::exception_ptr error) {
                sent.done = true;
                try {
                    std::rethrow_exception(error);
                } catch (const GatewayError& e) {
                    sent.code = e.Code;
                } catch (...) {
                    sent.code = -1;
                }
            },
            Awaiter::AwaiterFlags::OneChance));
        EXPECT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return sent.done; }, kFrameBudget));
        return sent;
    }
    // A request the fake answers without further scripting. It leaves Header unset, so what the
    // fake receives was filled in by the gateway service.
    static GatewayRequestInfo DeviceLogin() {
        GatewayRequestInfo request;
        request.ServicePath = GatewayPath::ServicePath::UCenterV4;
        request.HttpPath = GatewayPath::HttpPath::ucenter_device_login;
        request.Body = R"({"device_id":"d"})";
        return request;
    }

    KilnEngine::FrameDriver frames{0.05f};
    // Declared before the registry and the gateway, so it is destroyed after them and the process
    // is there for as long as they exist.
    std::unique_ptr<KilnTests::FakeGatewayProcess> fake;
    std::unique_ptr<Quillon::BrennSDK::Services::PresetObject::ServiceManager> manager;
    // Shares ownership with the registry, so the service stays alive after the manager is reset,
    // until the next StartRun assigns a new one.
    std::shared_ptr<GatewayServiceImpl> gateway;
};

// First checks the filled headers in place, then the same filling as seen by the fake. A caller's
// Api-Gateway-Path wins over the request's ServicePath, its Content-Type is overwritten, and a
// header the service does not know is passed through.
TEST_F(GatewayServiceImplThreaded, TheFourteenHeadersAsTheGatewayReceivesThem) {
    StartRun(fake->Hosts());
    GatewayRequestInfo request = DeviceLogin();
    request.Header = std::map<std::string, std::string>{{"Api-Gateway-Path", "user_center_v4"}, {"Content-Type", "text/plain"},
                                                        {"X-Caller", "kept"}};
    // Differs from the path in the caller's header, so the check below can tell which of the two
    // was used.
    request.ServicePath = "ignored";
    // Filling changes the request it is given, so it works on a copy.
    GatewayRequestInfo filled = request;
    gateway->FillUpRequestHeaders(filled);
    const auto& headers = *filled.Header;
    // No frame has been stepped since StartRun, so the probe cannot have chosen a host yet.
    EXPECT_EQ(headers.at("sdk-gateway-addr"), "") << "no host before the first probe";
    EXPECT_EQ(headers.at("Api-Gateway-Path"), "user_center_v4") << "the caller's own";
    EXPECT_EQ(headers.at("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(headers.at("X-Caller"), "kept");
    // The nonce is the timestamp followed by the device id, and it must match the two headers sent
    // beside it.
    EXPECT_EQ(headers.at("Gw-Nonce"), headers.at("X-Request-Ts") + headers.at("sdk-device-id"));
    EXPECT_EQ(headers.at("App-Id"), "game-9");
    EXPECT_EQ(headers.at("Game-Id"), "game-9");
    EXPECT_EQ(headers.at("Retail-Id"), "retail-3");
    EXPECT_EQ(headers.at("App-Key"), "app-key-1");
    EXPECT_EQ(headers.at("SDK-Version"), "2.1");
    EXPECT_EQ(headers.at("Authorization"), std::string("Bearer ") + kConfigBearer);
    EXPECT_EQ(headers.count("Event-Payload"), 0u);
    // The number includes the caller's X-Caller, so the gateway service adds or sets thirteen. A
    // new header there has to be counted here.
    EXPECT_EQ(headers.size(), 14u);

    // An absent body becomes an empty JSON object, but a body that is present and empty is left as
    // it is.
    GatewayRequestInfo bare;
    gateway->FillUpRequestHeaders(bare);
    EXPECT_EQ(bare.Body, "{}");
    GatewayRequestInfo empty;
    empty.Body = "";
    gateway->FillUpRequestHeaders(empty);
    EXPECT_EQ(empty.Body, "");

    // The fake checks bearer, nonce and service path, and answers the envelope.
    const Sent sent = Send(DeviceLogin());
    EXPECT_EQ(sent.code, 0);
    EXPECT_EQ(Json::parse(sent.body)["code"], 0);
    const Json last = fake->State()["last"]["/usercenter/client/LoginDevice"]["headers"];
    EXPECT_EQ(last["sdk-gateway-addr"], "") << "stamped at the call, before the probe";
    // A request that is absent fails with 904001 and reaches the caller through the error
    // callback.
    EXPECT_EQ(Send(std::nullopt).code, 904001);
}

TEST_F(GatewayServiceImplThreaded, TheTokenIsSealedAndOutlivesARestart) {
    StartRun(fake->Hosts());
    struct Case {
        const char* token;
        std::string authorization;
    };
    // A token is taken from five characters on: "abcd" has four and leaves the configured bearer,
    // "abcde" replaces it. The empty string comes last to show that it also removes a token set
    // before. The setter returns true in all three cases.
    for (const Case& c : {Case{"abcd", kConfigBearer}, Case{"abcde", "abcde"}, Case{"", kConfigBearer}}) {
        SCOPED_TRACE(c.token);
        EXPECT_TRUE(gateway->SetTraefikToken(std::string(c.token)));
        EXPECT_EQ(gateway->authorization(), c.authorization);
        EXPECT_EQ(gateway->GetCurrentTraefikToken(), c.authorization);
    }
    EXPECT_TRUE(gateway->SetTraefikToken(std::nullopt));
    EXPECT_EQ(gateway->authorization(), kConfigBearer);

    // A bearer token of the settings stands in for the module's.
    Quillon::BrennSDK::Native::Server::Svimpl::SdkSettingsValues settings;
    settings.BearerToken = "settings-bearer";
    Quillon::BrennSDK::Native::Server::Svimpl::SdkSettings::Set(settings);
    // The settings are read when the service starts, so starting it again applies them. No game
    // token may be stored at this point, which the null token above has ensured.
    gateway->OnServiceStart();
    EXPECT_EQ(gateway->authorization(), "settings-bearer");
    // The settings are static, so they are put back before the rest of the test, and the second
    // start shows the module's bearer in use again.
    Quillon::BrennSDK::Native::Server::Svimpl::SdkSettings::Reset();
    gateway->OnServiceStart();
    EXPECT_EQ(gateway->authorization(), kConfigBearer);

    ASSERT_TRUE(gateway->SetTraefikToken(std::string("game-token-77")));
    // Brings the file up to date, both for the search in its raw text and for the reload that
    // plays the restart.
    KilnEngine::PlayerPrefs::Save();
    std::ifstream prefs(KilnEngine::PlayerPrefs::FilePath());
    const std::string text((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("game-token-77"), std::string::npos);

    SealedPreferences::ResetForTests();
    KilnEngine::PlayerPrefs::ReloadForTests();
    // Builds a new gateway service, which must prefer the stored token to the bearer in the config
    // it has just read.
    StartRun(fake->Hosts());
    EXPECT_EQ(gateway->authorization(), "game-token-77");
    // The fake wants the configured bearer: the game's token is what goes out.
    const Sent refused = Send(DeviceLogin());
    // The refusal is expected: the fake accepts "config-bearer" and gets "game-token-77". The
    // header it recorded confirms that the stored token was sent.
    EXPECT_EQ(refused.code, 904003);
    EXPECT_EQ(fake->State()["last"]["/usercenter/client/LoginDevice"]["headers"]["Authorization"], "Bearer game-token-77");
}

// The service starts its initialisation by itself, since nothing has called Initialize when
// Initialized returns. A later call finds the work done and repeats neither the probe nor the
// report.
TEST_F(GatewayServiceImplThreaded, InitializeProbesOnceAndReportsOneClientOpen) {
    StartRun(fake->Hosts());
    ASSERT_TRUE(Initialized());
    EXPECT_TRUE(Logged("---------初始化成功----------"));
    EXPECT_TRUE(gateway->isInstallFinish());
    EXPECT_EQ(RecordingMonitor::tags(), (std::vector<std::string>{"client_open"}));
    EXPECT_EQ(RecordingMonitor::last().at("ip"), "127.0.0.1") << "the router's address source";
    // Taken after the first probe, so a second one would show as a difference.
    const int64_t pings = fake->Pings();

    bool again = false;
    gateway->Initialize()->Await(Awaiter::Create<CrossVoid>([&again](const CrossVoid&) { again = true; },
                                                           [](std::exception_ptr) {}, Awaiter::AwaiterFlags::OneChance));
    // No frame is stepped between the call and this check, so the callback must have run while
    // Await was being called.
    EXPECT_TRUE(again) << "at once, without traffic";
    EXPECT_EQ(fake->Pings(), pings);
    EXPECT_EQ(RecordingMonitor::tags().size(), 1u);
}

// Without hosts the probe has nothing to reach, yet the run still reports its client_open. The
// failure is not remembered as finished: a further Initialize tries again and fails with 904002,
// without a second report.
TEST_F(GatewayServiceImplThreaded, AFailingProbeStillReportsClientOpenOnce) {
    StartRun({});
    // Holds although the initialisation failed, as the helper accepts either final log text.
    ASSERT_TRUE(Initialized());
    EXPECT_FALSE(gateway->isInstallFinish());
    EXPECT_EQ(RecordingMonitor::tags(), (std::vector<std::string>{"client_open"}));
    int32_t code = 0;
    gateway->Initialize()->Await(Awaiter::Create<CrossVoid>([](const CrossVoid&) {},
                                                           [&code](std::exception_ptr error) {
                                                               try {
                                                                   std::rethrow_exception(error);
                                                               } catch (const GatewayError& e) {
                                                                   code = e.Code;
                                                               } catch (...) {
                                                               }
                                                           },
                                                           Awaiter::AwaiterFlags::OneChance));
    // Zero means that no GatewayError has arrived yet. Another kind of exception leaves it at
    // zero, so the wait runs out and the test fails here.
    ASSERT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return code != 0; }, kFrameBudget));
    EXPECT_EQ(code, 904002);
    EXPECT_EQ(RecordingMonitor::tags().size(), 1u);
}

// Needs no fake or registry, because these operations work on a service that was created directly
// and never started.
TEST(GatewayServiceImplOperations, RegionIdsTextsAndUnsupportedOperations) {
    auto gateway = std::make_shared<GatewayServiceImpl>();
    struct Case {
        std::optional<std::string> region;
        int32_t id;
    };
    EXPECT_EQ(gateway->GetGameLogicalId(), -1);
    // The whole text has to be a number: "3" gives 3, while "3a" gives -1 and not 3. Negative
    // numbers are accepted, so "-2" gives -2. The empty text follows "3" and gives -1, which shows
    // that the earlier id does not linger.
    for (const Case& c : {Case{"eu", -1}, Case{"3", 3}, Case{"", -1}, Case{"3a", -1}, Case{"-2", -2}, Case{std::nullopt, -1}}) {
        gateway->SetGameRegionId(c.region);
        EXPECT_EQ(gateway->GetGameLogicalId(), c.id) << c.region.value_or("(none)");
    }

    struct Text {
        const char* in;
        const char* out;
    };
    // Characters outside ASCII become UTF-16 escapes with four upper-case hex digits. An emoji at
    // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper bits 0x3D give D83D
    // and whose lower bits 0x200 give DE00. A byte that is not valid UTF-8 becomes the replacement
    // character FFFD.
    for (const Text& t : {Text{"a中", "a\\u4E2D"}, Text{"é", "\\u00E9"}, Text{"😀", "\\uD83D\\uDE00"}, Text{"plain", "plain"},
                          Text{"\xFF", "\\uFFFD"}}) {
        EXPECT_EQ(GatewayServiceImpl::Str2Ascii(t.in), t.out) << t.out;
    }

    // These throw from the call itself, so a caller sees the exception before there is a task to
    // await.
    EXPECT_THROW(gateway->DistributeTo(GatewayRequestInfo{}, std::string("eu")), System::NotImplementedException);
    EXPECT_THROW(gateway->GetRegionList(), System::NotImplementedException);
    EXPECT_THROW(gateway->GetCurrentRegion(), System::NotImplementedException);
    EXPECT_THROW(gateway->GetRegionInfoByIp(), System::NotImplementedException);
}

} // namespace
