#pragma once
// Fixture of the launcher flow tests: a clean engine stepped on a fake clock
// (0.1 s frames), an application over a scratch folder, every static the
// launcher touches reset before and after, telemetry switched on with an
// upload fake that answers at once, and a small launcher screen.

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "client/report/ReportTestSupport.h"
#include "foundation/CoroutineManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/RemoteConfig.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "foundation/config/seams/SavedSettings.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/saving/FileSave.h"
#include "foundation/saving/GamePlayerPrefs.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/sdk/NeutralSdkFacades.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "foundation/ui/SceneRoot.h"
#include "foundation/zipping/GZip.h"
#include "startup/launch/LauncherStaticsTestSupport.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/launch/UpdateUI.h"
#include "startup/launch/seams/AssetsPreparation.h"
#include "startup/launch/seams/LogPanelView.h"
#include "startup/resources/ShellResources.h"

#include "kiln/base/MainThread.h"
#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/PlayerPrefs.h"
#include "kiln/engine/Resources.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/SystemInfo.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/ResourcesLoad.h"
#include "kiln/engine/tween/TweenManager.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"

#include "support/ScratchFolder.h"
#include "support/CatchLogRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace LaunchTests {

using KilnEngine::Ref;
using KilnTests::CatchLogRecorder;

// Widgets of a launcher screen under a canvas root "Panel".
inline UpdateUIReferences MakeScreenWidgets() {
    using KilnEngine::SceneObject;
    namespace UI = KilnEngine::UI;
    Ref<SceneObject> panel = SceneObject::Create("Panel");
    panel->AddComponent<KilnEngine::Canvas>();
    auto child = [](const Ref<SceneObject>& parent, const char* name) {
        Ref<SceneObject> go = SceneObject::Create(name);
        go->AddComponent<KilnEngine::RectTransform>()->SetParent(parent->transform(), false);
        return go;
    };
    auto button = [&](const char* name, Ref<UI::Text>* label) {
        Ref<SceneObject> go = child(panel, name);
        Ref<UI::Button> made = go->AddComponent<UI::Button>();
        if (label) *label = child(go, "Label")->AddComponent<UI::Text>();
        return made;
    };
    UpdateUIReferences refs;
    refs.GameNameRI = child(panel, "Logo")->AddComponent<UI::RawImage>();
    refs.advice = child(panel, "Advice")->AddComponent<KilnEngine::CanvasGroup>();
    refs.TipsGo = child(panel, "Tips");
    refs.TipsTxt = child(refs.TipsGo, "TipsText")->AddComponent<UI::Text>();
    refs.EllipsisTxt = child(refs.TipsGo, "Ellipsis")->AddComponent<UI::Text>();
    refs.ProgressBar = child(panel, "ProgressBar")->AddComponent<UI::Slider>();
    refs.ProgressTxt = child(refs.ProgressBar->gameObject(), "ProgressText")->AddComponent<UI::Text>();
    refs.bottom = child(panel, "Bottom");
    refs.CustomerServiceBtn = button("CustomerService", &refs.CustomerServiceBtnName);
    refs.BtnClearCache = button("ClearCache", &refs.BtnClearCacheText);
    refs.BtnAgeTips = button("AgeTips", nullptr);
    refs.BtnICP = button("ICP", nullptr);
    refs.ICPLine = child(panel, "ICPLine");
    refs.btnDebug = button("Debug", nullptr);
    return refs;
}

class LaunchFlowTest : public ::testing::Test {
protected:
    static constexpr float kFrameSeconds = 0.1f;
    static constexpr const char* kReportUrl = "http://report.example/log?project=p1";

    LaunchFlowTest() : frames(kFrameSeconds) {
        ResetAll();
        Configure(KilnEngine::RuntimePlatform::Android, false);
        upload.autoAnswer = true;
        upload.Install();
        catchLog = std::make_shared<CatchLogRecorder>();
        Foundation::Seams::CatchLog::Set(catchLog);
    }
    ~LaunchFlowTest() override { ResetAll(); }

    static void ResetAll() { ResetLauncherStatics(); }

    // The application's facts; folders under the scratch folder.
    void Configure(KilnEngine::RuntimePlatform platform, bool editor) {
        KilnEngine::ApplicationSettings settings;
        settings.platform = platform;
        settings.isEditor = editor;
        settings.version = "1.2.3";
        settings.persistentDataPath = scratch.File("data");
        settings.streamingAssetsPath = scratch.File("streaming");
        settings.temporaryCachePath = scratch.File("temp");
        KilnEngine::Application::Configure(settings);
    }

    // A current configuration with the given switches.
    static void UseConfig(bool sdkMode, bool abroad, bool debugMode = false) {
        auto config = std::make_shared<RemoteConfig>();
        config->sdk_mode = sdkMode;
        config->is_abroad = abroad;
        config->debug_mode = debugMode;
        AppConst::set_RemoteConf(config);
    }

    // The telemetry component the launcher will build, with its address set.
    static Ref<Manager::ReportManager> EnableTelemetry() {
        Ref<Manager::ReportManager> telemetry = ManagerBuilder::Get<Manager::ReportManager>();
        telemetry->set_ReportUrl(std::string(kReportUrl));
        return telemetry;
    }

    // The launcher screen on a fresh canvas; it wakes inside the call.
    Ref<UpdateUI> BuildScreen() {
        UpdateUIReferences refs = MakeScreenWidgets();
        Ref<UpdateUI> ui = refs.TipsGo->transform()->parent()->gameObject()->AddComponent<UpdateUI>(refs);
        ui->OnLaunchStateEntered.Add([this](const std::string& state) { entered.push_back(state); });
        return ui;
    }

    static System::Json::ordered_json DataOf(const ClientTests::FakeUpload::Request& request) {
        return System::Json::ParseValue(request.Query()["data"]);
    }
    // Every uploaded record's topic, in order.
    std::vector<std::string> Topics() const {
        std::vector<std::string> topics;
        for (const auto& request : upload.requests) {
            topics.push_back(DataOf(request)["procedure_id"].get<std::string>());
        }
        return topics;
    }
    // The custom data of every record of the topic, in order.
    std::vector<System::Json::ordered_json> CustomData(const std::string& topic) const {
        std::vector<System::Json::ordered_json> found;
        for (const auto& request : upload.requests) {
            const System::Json::ordered_json data = DataOf(request);
            if (data["procedure_id"] != topic) continue;
            found.push_back(System::Json::ParseValue(data["procedure_data"].get<std::string>())["cdata"]);
        }
        return found;
    }
    // The states reported with "init_state", in order.
    std::vector<std::string> ReportedStates() const {
        std::vector<std::string> states;
        for (const auto& data : CustomData("init_state")) states.push_back(data["subprocess"].get<std::string>());
        return states;
    }

    KilnTests::ScratchFolder scratch{"launch-flow"};
    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
    ClientTests::FakeUpload upload;
    std::shared_ptr<CatchLogRecorder> catchLog;
    // Full names of the states the screen announced.
    std::vector<std::string> entered;
};

} // namespace LaunchTests
