#pragma once
// Fixture of the hot-update flow tests: the launcher flow fixture with a
// loopback content server laid out as the remote file layout, a launcher
// screen that runs no machine of its own (the test enters the state it
// wants), a current version record of hot version 7 for application 1.2.3,
// and an asset preparation that holds its callback (the test decides when
// the assets are ready). Downloads run on real threads, so the tests step
// frames with short real pauses until what they wait for happened (bounded).

#include "startup/launch/HotFileTestSupport.h"
#include "startup/launch/LaunchAlertsTestSupport.h"
#include "startup/launch/LaunchFlowTestSupport.h"

#include "client/download/DownloadTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/StepFramesUntil.h"

#include "client/download/DownloadAlert.h"
#include "client/download/ZUZUvezeverev.h"
#include "foundation/manager/SaveManager.h"
#include "startup/launch/AlertPanel.h"
#include "startup/launch/LaunchMachine.h"
#include "startup/launch/states/CheckHotUpdateState.h"
#include "startup/launch/states/GotoLuaState.h"
#include "startup/launch/states/UpdateHotFilesState.h"

#include "kiln/engine/Object.h"
#include "kiln/engine/net/WebRequest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace LaunchTests {

// Holds every callback: the assets are ready when the test says so.
class HeldAssets : public Launch::Seams::IAssetsPreparation {
public:
    void Prepare(System::Action<> callback) override { callbacks.push_back(std::move(callback)); }
    void Ready() {
        std::vector<System::Action<>> pending = std::move(callbacks);
        callbacks.clear();
        for (System::Action<>& callback : pending) callback.Invoke();
    }
    std::vector<System::Action<>> callbacks;
};

// One file of a published hot version.
struct HotFile {
    std::string version;
    std::string path;
    std::string content;
};

class HotUpdateServerTest : public LaunchFlowTest {
protected:
    static constexpr int kFrameBudget = 6000;
    static constexpr const char* kAppVersion = "1.2.3";
    static constexpr const char* kHotVersion = "7";
    static constexpr const char* kSavedHotVersion = "5";
    // Far beyond any test, so the stall watchdog never fires on a slow machine.
    static constexpr int32_t kQuietNoSpeedMillis = 3600 * 1000;

    HotUpdateServerTest() {
        KilnEngine::Networking::WebRequest::ResetForTests();
        Networking::DownloadAlert::Reset();
        AppConst::UpdateMode = true;
        assets = std::make_shared<HeldAssets>();
        Launch::Seams::AssetsPreparation::Set(assets);
        server.SetFallback([this](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& response) {
            files.Serve(request, response);
        });
        server.Start();
        UseAddresses({""});
        remote = std::make_shared<RemoteVersion>(std::string(kAppVersion));
        remote->hot_ver = kHotVersion;
        AppConst::set_RemoteVer(remote);
        EnableTelemetry();
        ManagerBuilder::Get<DelegateManager>();
        ui = BuildScreen();
        ui->set_enabled(false);
        machine = Launch::LaunchMachine::Create(ui);
    }
    ~HotUpdateServerTest() override {
        machine.reset();
        server.Stop();
        DownloadTests::WaitForDownloadWorkers();
        KilnEngine::Networking::WebRequest::ResetForTests();
        Networking::DownloadAlert::Reset();
    }

    // The current configuration's web addresses: the server's base + each prefix.
    void UseAddresses(const std::vector<std::string>& prefixes, bool sdkMode = false) {
        std::vector<std::string> addresses;
        for (const std::string& prefix : prefixes) addresses.push_back(server.BaseUrl() + prefix);
        auto config = std::make_shared<RemoteConfig>(*AppConst::RemoteConf());
        config->web_addr = addresses;
        config->sdk_mode = sdkMode;
        config->download_nospeed_timeout_millis = kQuietNoSpeedMillis;
        AppConst::set_RemoteConf(config);
    }

    // "/client/<branch>/<platform>/1.2.3/<version>/<path>" as the server sees it.
    static std::string ServerPath(const std::string& version, const std::string& path) {
        return "/" + AppConst::GetVerFileDownloadPath(std::string(kAppVersion) + "/" + version + "/" + path);
    }
    static std::string ListPath(const std::string& hotVer = kHotVersion) {
        return ServerPath(hotVer, AppConst::HotInfoFileName);
    }
    static std::string ListText(const std::vector<HotFile>& list) {
        std::string text;
        for (const HotFile& file : list) text += HotFileTests::Line(file.version, file.path, file.content);
        return text;
    }

    // Serves every file under its own version and the gzip'd list under
    // kHotVersion; returns the list's text.
    std::string Publish(const std::vector<HotFile>& list) {
        for (const HotFile& file : list) files.Put(ServerPath(file.version, file.path), file.content);
        const std::string text = ListText(list);
        const std::vector<uint8_t> zipped = HotFileTests::Gzip(text);
        files.Put(ListPath(), std::string(zipped.begin(), zipped.end()));
        return text;
    }
    // Signs what ListPath() serves now.
    void SignList(const std::string& pem = HotFileTests::TestKeyPem()) {
        const std::string served = Served(ListPath());
        const std::vector<uint8_t> signature = HotFileTests::Sign(HotFileTests::Bytes(served), pem);
        files.Put(ListPath() + ".sig", std::string(signature.begin(), signature.end()));
    }
    std::string Served(const std::string& path) {
        KilnTests::HttpRequest request;
        request.method = "GET";
        request.path = path;
        KilnTests::HttpResponse response;
        files.Serve(request, response);
        return response.body;
    }

    // What a earlier update left: the files in the patch folder, their list
    // saved, and a saved version record of kSavedHotVersion.
    std::string InstallSaved(const std::vector<HotFile>& list) {
        for (const HotFile& file : list) WritePatch(file.path, file.content);
        const std::string text = ListText(list);
        Manager::SaveManager::Instance()->set_HotInfoSaved(text);
        auto saved = std::make_shared<RemoteVersion>(std::string(kAppVersion));
        saved->hot_ver = kSavedHotVersion;
        Manager::SaveManager::Instance()->set_VersionSaved(saved);
        return text;
    }

    static std::string PatchFile(const std::string& path) { return AppConst::AppBundlePatchPath() + "/" + path; }
    static void WritePatch(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(PatchFile(path)).parent_path());
        std::ofstream(PatchFile(path), std::ios::binary | std::ios::trunc) << content;
    }
    static std::optional<std::string> ReadPatch(const std::string& path) {
        std::ifstream in(PatchFile(path), std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string SavedList() { return Manager::SaveManager::Instance()->HotInfoSaved(); }
    static std::optional<std::string> SavedHotVersion() {
        std::shared_ptr<RemoteVersion> saved = Manager::SaveManager::Instance()->VersionSaved();
        return saved ? saved->hot_ver : std::optional<std::string>("<none>");
    }

    void EnterCheck() { machine->Entry<Launch::CheckHotUpdateState>(); }

    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        return KilnTests::StepFramesUntil(frames, done, budget);
    }
    template <class S>
    bool In() const {
        return machine->Current() != nullptr && machine->Current()->Is<S>();
    }
    // The launch waits for the assets after a skip, an empty download or a commit.
    bool WaitingForAssets() const { return !assets->callbacks.empty(); }

    // The alert showing the UI text of `key`, once it shows (null: it never did).
    Ref<AlertPanel> WaitForAlert(const char* key) {
        Ref<AlertPanel> found;
        StepUntil([&] { return static_cast<bool>(found = FindAlert(key)); });
        return found;
    }
    // Presses the alert's one button (the box then goes at the end of the frame).
    void Confirm(const Ref<AlertPanel>& alert) {
        alert->OnPositiveClick();
        frames.Step();
    }

    size_t CatchLogsWith(const std::string& text) const { return catchLog->CountContaining(text); }

    // The Range header of every request for the path, in order.
    std::vector<std::string> RangesAsked(const std::string& path) const {
        std::vector<std::string> ranges;
        for (const KilnTests::HttpRequest& request : server.Requests())
            if (request.path == path) ranges.push_back(request.Header("Range"));
        return ranges;
    }

    KilnTests::LoopbackHttpServer server;
    DownloadTests::FileTable files;
    std::shared_ptr<HeldAssets> assets;
    std::shared_ptr<RemoteVersion> remote;
    Ref<UpdateUI> ui;
    std::unique_ptr<FSMing::FSM> machine;
};

} // namespace LaunchTests
