#pragma once
// Fixture of the version-check and configuration tests: the launcher flow
// fixture with a loopback content server, a launcher screen that does not
// run a machine of its own (the test enters the state it wants), web
// addresses on the server, a recording SDK facade, URL handler, HTTP-DNS
// service and log panel, and an asset preparation that never finishes (so
// the machine stays where the hot-update check hands over). Network answers
// come on real threads, so the tests step frames with short real pauses
// until what they wait for happened (bounded).

#include "startup/launch/LaunchAlertsTestSupport.h"
#include "startup/launch/LaunchFlowTestSupport.h"

#include "support/LoopbackHttpServer.h"
#include "support/StepFramesUntil.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "startup/launch/AlertPanel.h"
#include "startup/launch/LaunchMachine.h"
#include "startup/launch/states/CheckAppUpgradeState.h"
#include "startup/launch/states/ReqPrimaryConfState.h"

#include "kiln/engine/Object.h"
#include "kiln/engine/net/WebRequest.h"

#include <functional>
#include <string>
#include <vector>

namespace LaunchTests {

// Counts device-id questions and remembers the packages handed to the installer.
class RecordingSdk : public Foundation::Seams::NeutralSdkFacades {
public:
    std::optional<std::string> GetDeviceId() override {
        ++deviceIdAsked;
        return std::string("device-under-test");
    }
    void InstallApk(const std::string& apkFile) override { installed.push_back(apkFile); }

    int deviceIdAsked = 0;
    std::vector<std::string> installed;
};

// The system resolver's service, counting resolutions and keeping the
// pre-resolved hosts (it resolves nothing ahead).
class RecordingDns : public CustomSdk::DefaultHttpDnsService {
public:
    void ResolveIps(const std::string& host, CustomSdk::HttpDnsResultCallback callback, bool isForced) override {
        ++resolutions;
        DefaultHttpDnsService::ResolveIps(host, std::move(callback), isForced);
    }
    void SetPreResolveHosts(const std::vector<std::string>& hosts) override { preResolved = hosts; }
    void SetPreResolveHosts(const std::vector<std::string>& hosts, int32_t) override { preResolved = hosts; }

    int resolutions = 0;
    std::vector<std::string> preResolved;
};

class LogPanelRecorder : public Foundation::Seams::ILogPanelSwitch {
public:
    void SetLogEnable(bool enable) override { calls.push_back(enable); }
    std::vector<bool> calls;
};

// Holds the callback: the assets are never ready, so the hand-over waits.
class HeldPreparation : public Launch::Seams::IAssetsPreparation {
public:
    void Prepare(System::Action<>) override { ++asked; }
    int asked = 0;
};

class VersionServerTest : public LaunchFlowTest {
protected:
    static constexpr int kFrameBudget = 3000;

    VersionServerTest() {
        KilnEngine::Networking::WebRequest::ResetForTests();
        CustomSdk::DefaultHttpDnsService::ResetResolver();
        AppConst::UpdateMode = true;
        sdk = std::make_shared<RecordingSdk>();
        Foundation::Seams::SdkFacades::Set(sdk);
        dns = std::make_shared<RecordingDns>();
        Networking::HttpHelper::SetHttpDnsService(dns);
        logPanel = std::make_shared<LogPanelRecorder>();
        Foundation::Seams::LogPanelSwitch::Set(logPanel);
        preparation = std::make_shared<HeldPreparation>();
        Launch::Seams::AssetsPreparation::Set(preparation);
        KilnEngine::Application::SetOpenUrlHandler([this](const std::string& url) { opened.push_back(url); });
        server.Start();
        UseAddresses({"/a"});
        EnableTelemetry();
        ui = BuildScreen();
        // The screen shows what the states tell it; the test runs the machine.
        ui->set_enabled(false);
        machine = Launch::LaunchMachine::Create(ui);
        // What the screen's waking switched is not the states' doing.
        logPanel->calls.clear();
    }
    ~VersionServerTest() override {
        machine.reset();
        server.Stop();
        KilnEngine::Networking::WebRequest::ResetForTests();
        CustomSdk::DefaultHttpDnsService::ResetResolver();
    }

    // The current configuration's web addresses: the server's base + each prefix.
    void UseAddresses(const std::vector<std::string>& prefixes) {
        std::vector<std::string> addresses;
        for (const std::string& prefix : prefixes) addresses.push_back(server.BaseUrl() + prefix);
        auto config = std::make_shared<RemoteConfig>(*AppConst::RemoteConf());
        config->web_addr = addresses;
        AppConst::set_RemoteConf(config);
    }
    std::string Address(const std::string& prefix) const { return server.BaseUrl() + prefix; }

    // Serves `body` (status 200, or `status`) at prefix + "/" + remotePath.
    void Serve(const std::string& prefix, const std::string& remotePath, std::string body, int status = 200) {
        server.Route("GET", prefix + "/" + remotePath,
                     [body = std::move(body), status](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
                         res.status = status;
                         res.SetContent(body, "application/octet-stream");
                     });
    }
    // HTTP-DNS mode, the system resolver answering every host with the loopback address.
    static void UseHttpDns() {
        AppConst::HttpDnsMode = true;
        CustomSdk::DefaultHttpDnsService::SetResolver(
            [](const std::string&, System::Net::AddressFamily, System::Net::Dns::Callback done) {
                System::Net::DnsAnswer answer;
                answer.ok = true;
                answer.addresses.push_back("127.0.0.1");
                done(answer);
            });
    }
    static std::string VersionPath(const char* file) { return AppConst::GetVerFileDownloadPath(file); }
    static std::string ConfPath(const char* file) { return AppConst::GetPrimaryConfDownloadPath(file); }

    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        return KilnTests::StepFramesUntil(frames, done, budget);
    }
    // A few more frames, so telemetry (three records a frame) is sent.
    void Settle(int count = 20) {
        for (int i = 0; i < count; ++i) frames.Step();
    }

    // The telemetry of one fetch: a begin record naming the remote path and
    // an end record of success (call after Settle).
    void ExpectFetchRecords(const std::string& beginTopic, const std::string& endTopic, const std::string& path) const {
        const auto begins = CustomData(beginTopic);
        ASSERT_EQ(begins.size(), 1u) << beginTopic;
        EXPECT_EQ(begins[0].value("msg", ""), path);
        const auto ends = CustomData(endTopic);
        ASSERT_EQ(ends.size(), 1u) << endTopic;
        EXPECT_EQ(ends[0].value("result", -1), 1);
    }

    bool Entered(const std::string& fullName) const {
        return std::find(entered.begin(), entered.end(), fullName) != entered.end();
    }
    bool InState(const char* fullName) const {
        return machine->Current() != nullptr && machine->Current()->GetType().FullName() == fullName;
    }

    // The alert showing the UI text of `key`, once it shows (null: it never did).
    Ref<AlertPanel> WaitForAlert(const char* key) {
        Ref<AlertPanel> found;
        StepUntil([&] { return static_cast<bool>(found = FindAlert(key)); });
        return found;
    }

    std::string TipsText() const {
        const UpdateUIReferences& refs = ui->References();
        return refs.TipsTxt ? refs.TipsTxt->text() : std::string();
    }

    KilnTests::LoopbackHttpServer server;
    std::shared_ptr<RecordingSdk> sdk;
    std::shared_ptr<RecordingDns> dns;
    std::shared_ptr<LogPanelRecorder> logPanel;
    std::shared_ptr<HeldPreparation> preparation;
    std::vector<std::string> opened;
    Ref<UpdateUI> ui;
    std::unique_ptr<FSMing::FSM> machine;
};

} // namespace LaunchTests
