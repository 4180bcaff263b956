/*
 * Prepares static state in a fixed order: the constructor clears it, describes the device, then
 * puts the recorders into the seams. Test and seam hold the same recorder object, so a test can
 * script an answer or read the calls through its own member. A derived fixture can replace a seam
 * in its constructor, which runs after this one.
 */
#pragma once
// Fixture of the configuration tests: a clean engine on a fake clock, the
// application facts of a test device with its own scratch folders, every
// configuration static and seam back to its default before and after, and
// recorders installed in place of the services the configuration calls.

#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/BuildSecrets.h"
#include "foundation/config/ConfigServices.h"
#include "foundation/config/DevelopServersConf.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/config/seams/HttpDnsSetup.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "foundation/config/seams/ReportAddress.h"
#include "foundation/config/seams/SavedSettings.h"
#include "foundation/config/seams/SdkDeviceId.h"
#include "foundation/config/seams/SettingsAssetLoader.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/saving/FileSave.h"
#include "foundation/saving/GamePlayerPrefs.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/PlayerPrefs.h"
#include "kiln/engine/Resources.h"
#include "support/ScratchFolder.h"
#include "kiln/engine/SystemInfo.h"
#include "sdk/core/BrennLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ConfigTests {

// InitHttpDns takes no argument, so the count is all a test can check.
struct HttpDnsRecorder : Foundation::Seams::IHttpDnsSetup {
    void InitHttpDns() override { ++calls; }
    int calls = 0;
};

// Keeps the addresses in call order. A nullopt is an entry of its own, so clearing the address can
// be told from not calling at all: one set and one clear leave two entries.
struct ReportRecorder : Foundation::Seams::IReportAddress {
    void SetReportUrl(const std::optional<std::string>& url) override { urls.push_back(url); }
    std::vector<std::optional<std::string>> urls;
};

struct LogPanelRecorder : Foundation::Seams::ILogPanelSwitch {
    void SetLogEnable(bool enable) override { switches.push_back(enable); }
    std::vector<bool> switches;
};

// id starts absent, so the SDK gives no device id until a test sets one. calls also counts the
// requests that got no id.
struct FakeSdkDevice : Foundation::Seams::ISdkDeviceId {
    std::optional<std::string> GetDeviceId() override {
        ++calls;
        return id;
    }
    std::optional<std::string> id;
    int calls = 0;
};

class ConfigTest : public ::testing::Test {
protected:
    static constexpr const char* kAppVersion = "1.2.3";
    static constexpr const char* kDeviceId = "device-under-test";

    // Members are built before this body runs, so folder can already supply the paths. The reset
    // has to be the first step: run later, it would remove the application facts and the recorders
    // again.
    ConfigTest() {
        ResetStatics();
        KilnEngine::ApplicationSettings app;
        app.platform = KilnEngine::RuntimePlatform::Android;
        app.version = kAppVersion;
        app.persistentDataPath = folder.File("persistent");
        app.streamingAssetsPath = folder.File("streaming");
        // Lies two levels below "work", so a path that climbs to the parent or grandparent of
        // Assets still stays inside the scratch folder.
        app.dataPath = folder.File("work/project/Assets");
        KilnEngine::Application::Configure(app);
        // A device's persistent folder always exists.
        std::filesystem::create_directories(app.persistentDataPath);
        KilnEngine::SystemInfo::SetDeviceUniqueIdentifier(kDeviceId);
        Foundation::Seams::HttpDnsSetup::Set(httpDns);
        Foundation::Seams::ReportAddress::Set(reports);
        Foundation::Seams::LogPanelSwitch::Set(logPanel);
        Foundation::Seams::SdkDeviceId::Set(sdkDevice);
        Foundation::Seams::SavedSettings::Set(saves);
    }
    // Runs before the members are destroyed, so the statics are cleared while the folder, the log
    // capture and the frame driver still exist.
    ~ConfigTest() override { ResetStatics(); }

    // Changes a fact of the application, keeping the others.
    template <class Change>
    static void Reconfigure(Change change) {
        // Works on a copy, so the change takes effect only when Configure receives it. Turning
        // isEditor on, for example, leaves the version and the paths as the constructor set them.
        KilnEngine::ApplicationSettings app = KilnEngine::Application::Settings();
        change(app);
        KilnEngine::Application::Configure(app);
    }

    // Can also be called in the middle of a test to begin a fresh run. It removes the recorders
    // and application facts too, so such a caller must set up again whatever it needs.
    static void ResetStatics() {
        AppConst::ResetForTests();
        RuntimeChannelInfo::ResetForTests();
        BootDbc::ResetForTests();
        Conf::DevelopServersConf::ResetForTests();
        BuildSecrets::Reset();
        ConfigServices::Reset();
        Foundation::Seams::HttpDnsSetup::Reset();
        Foundation::Seams::ReportAddress::Reset();
        Foundation::Seams::LogPanelSwitch::Reset();
        Foundation::Seams::SdkDeviceId::Reset();
        Foundation::Seams::SavedSettings::Reset();
        Foundation::Seams::SettingsAssetLoader::Reset();
        Wendal::Cross::Impl::BrennLogger::ResetForTests();
        // The next Instance() makes a new object, so values held in memory by one test do not
        // reach another.
        Singleton<Saving::GamePlayerPrefs>::ResetForTests();
        Singleton<Manager::SaveManager>::ResetForTests();
        Singleton<Saving::FileSave>::ResetForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        KilnEngine::Resources::ResetForTests();
        KilnEngine::SystemInfo::ResetForTests();
        KilnEngine::Application::ResetForTests();
        KilnEngine::PlayerPrefs::ResetForTests();
    }

    // Only the region is filled in; the other fields keep their defaults, so a test shows just the
    // fields it depends on.
    static std::shared_ptr<RemoteConfig> Config(int regionId) {
        auto conf = std::make_shared<RemoteConfig>();
        conf->region_id = regionId;
        return conf;
    }

    // Declared first and therefore destroyed last, after the other members of this class.
    KilnTests::ScratchFolder folder{"config"};
    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames{0.1f};
    std::shared_ptr<HttpDnsRecorder> httpDns = std::make_shared<HttpDnsRecorder>();
    std::shared_ptr<ReportRecorder> reports = std::make_shared<ReportRecorder>();
    std::shared_ptr<LogPanelRecorder> logPanel = std::make_shared<LogPanelRecorder>();
    std::shared_ptr<FakeSdkDevice> sdkDevice = std::make_shared<FakeSdkDevice>();
    std::shared_ptr<Foundation::Seams::InMemorySavedSettings> saves =
        std::make_shared<Foundation::Seams::InMemorySavedSettings>();
};

} // namespace ConfigTests
