/*
 * Gives each test a running asset layer that it can drive one frame at a time. The fixture's
 * constructor resets all static state, points the engine at the scratch folders and installs the
 * recorders in the seams; the destructor resets everything again. A test adds bundles to a
 * builder, writes them out, calls PrepareManager and then steps frames with StepUntil until its
 * callbacks have run. Content must be written before preparing, since that reads the settings
 * bundle. The recorders are shared with the seams, so a test can read them directly.
 */
#pragma once
// Fixture of the asset-layer tests: a clean engine on a fake clock, the
// application's folders in a scratch folder (persistent data and packaged
// streaming assets), every static of the asset layer and its seams reset,
// and recorders for crash records, catch logs and alerts. Content is built
// with the engine's BundleBuilder into the streaming folder (or the patch
// folder). File loads go through a fake loader whose completions the test
// releases in any order, or through the engine's loader with an inline
// executor (no threads).

#include "support/ScratchFolder.h"

#include "startup/assets/AssetItem.h"
#include "startup/assets/AssetbundleLoader.h"
#include "startup/assets/AssetbundleMapping.h"
#include "startup/assets/AssetsManager.h"
#include "startup/assets/AssetsServices.h"
#include "startup/assets/seams/AssetsAlert.h"
#include "startup/assets/seams/AssetsCrashLog.h"
#include "startup/assets/seams/BundleFileLoader.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/ConfigAssetTypes.h"
#include "foundation/config/UpdatableGameConfig.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/GC.h"
#include "kiln/engine/Resources.h"
#include "kiln/engine/assets/AssetAsyncQueue.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/assets/BundleBuilder.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace AssetsTests {

// Keeps crash messages in the order they arrive; the second argument is dropped.
class CrashRecorder : public Assets::Seams::IAssetsCrashLog {
public:
    void DoCrashLog(const std::string& message, const std::string&) override { messages.push_back(message); }
    // Counts the messages that contain the text anywhere, so a fixed prefix is enough to find one.
    size_t Count(const std::string& text) const {
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                                 [&](const std::string& m) { return m.find(text) != std::string::npos; }));
    }
    std::vector<std::string> messages;
};

class CatchRecorder : public Foundation::Seams::ICatchLog {
public:
    void DoCatchLog(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// Stores alerts instead of showing them. The positive action is kept but not run, so a test can
// press the button by calling it; the negative action is dropped.
class AlertRecorder : public Assets::Seams::IAssetsAlert {
public:
    struct Shown {
        std::string title, message, positive;
        System::Action<> positiveCall;
        std::optional<std::string> negative;
        bool dontDestroySelf;
    };
    void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                   System::Action<> positiveCall, const std::optional<std::string>& negativeBtnName,
                   System::Action<> negativeCall, bool dontDestroySelf) override {
        (void)negativeCall;
        shown.push_back({title, message, positiveBtnName, std::move(positiveCall), negativeBtnName, dontDestroySelf});
    }
    std::vector<Shown> shown;
};

// File loads held until the test releases them: Complete opens the file for
// real (or gives null for a missing one) and calls the loader back.
class HeldFileLoader : public Assets::Seams::IBundleFileLoader {
public:
    struct Load {
        std::string path;
        Done done;
    };
    // Opens nothing yet. The file is read in Complete, so a test may still change or remove it in
    // between.
    void LoadAsync(const std::string& path, Done done) override {
        pending.push_back({path, std::move(done)});
        ++started;
    }
    // Index into `pending` of the load whose path ends with `suffix`, or -1.
    int Find(const std::string& suffix) const {
        // Searches from the oldest load and takes the first match. The suffix "ui.ab" would also
        // match a path ending in "/gui.ab"; "/ui.ab" pins down the name.
        for (size_t i = 0; i < pending.size(); ++i) {
            if (pending[i].path.ends_with(suffix)) return static_cast<int>(i);
        }
        return -1;
    }
    // Finishes one held load; returns false and calls nobody when no path matches.
    bool Complete(const std::string& suffix) {
        // CompleteAll passes a path that lives inside pending, so the suffix must not be read
        // after the entry is moved out below.
        const int index = Find(suffix);
        if (index < 0) return false;
        Load load = std::move(pending[static_cast<size_t>(index)]);
        // Removed before the callback runs, because the callback may start further loads, which
        // append to pending.
        pending.erase(pending.begin() + index);
        load.done(KilnEngine::AssetBundle::LoadFromFile(load.path));
        return true;
    }
    // Goes from oldest to newest and also finishes loads that the callbacks start on the way.
    void CompleteAll() {
        while (!pending.empty()) Complete(pending.front().path);
    }
    std::deque<Load> pending;
    // Counts all loads ever started; completing one does not lower it.
    int started = 0;
};

// The SDK facade's memory answer, for the memory check.
class MemoryFacades : public Foundation::Seams::ISdkFacades {
public:
    int uniqueMemory = 0;
    // Counts attempts, so a read that throws is included.
    int reads = 0;
    bool throwOnRead = false;

    bool Initialized() override { return true; }
    void InitializeSDK(InitCallback) override {}
    std::optional<std::string> GetDeviceId() override { return std::nullopt; }
    std::optional<std::string> GetDeviceCountryCode() override { return std::nullopt; }
    std::optional<std::string> GetDeviceOS() override { return std::nullopt; }
    std::optional<std::string> GetNetworkCode() override { return std::nullopt; }
    std::optional<std::string> GetOSVersion() override { return std::nullopt; }
    std::string GetDeviceType() override { return "unknow"; }
    std::optional<std::string> GetNetworkType() override { return std::nullopt; }
    int64_t GetTotalMemory() override { return 0; }
    void GetCurrentMemory(int& unique, int& total) override {
        ++reads;
        if (throwOnRead) throw System::InvalidOperationException("memory facade broke");
        unique = uniqueMemory;
        total = 0;
    }
    void GetSafeRectArea(int& bottom, int& left, int& right, int& top) override { bottom = left = right = top = 0; }
    int IsEmulator() override { return -1; }
    bool IsStorageEnough(int) override { return true; }
    int GetTrackingAuthorizationStatus() override { return -1; }
    void ShowAuthorizeIDFAView(AuthorizeCallback) override {}
    void Exit() override {}
    void RelaunchApplication() override {}
    void ShowFAQ(const Quillon::BrennSDK::Services::CustomerInfo&) override {}
    void ShowHomePage(HomePageCallback) override {}
    void InstallApk(const std::string&) override {}
    void ShareAppMessage(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&) override {}
    std::string GetMarloDeviceId() override { return {}; }
    std::string GetAppKey() override { return {}; }
};

// Runs before and after each test. A new static in the asset layer or its seams needs a line here,
// or its value leaks into the next test. The engine's Application is reset separately by the
// fixture.
inline void ResetAssetStatics() {
    Assets::AssetbundleMapping::ResetForTests();
    Assets::AssetbundleLoader::ResetForTests();
    Assets::AssetsManager::ResetForTests();
    Assets::AssetItem::ResetForTests();
    Assets::Seams::BundleFileLoader::Reset();
    Assets::Seams::AssetsAlert::Reset();
    Assets::Seams::AssetsCrashLog::Reset();
    Assets::AssetsServices::Reset();
    Foundation::Seams::CatchLog::Reset();
    Foundation::Seams::SdkFacades::Reset();
    ManagerBuilder::ResetForTests();
    DelegateManager::ResetForTests();
    KilnEngine::Networking::WebRequest::ResetForTests();
    KilnEngine::AssetBundle::ResetForTests();
    KilnEngine::detail::AssetAsyncQueue::ResetForTests();
    KilnEngine::AssetTypeRegistry::ResetForTests();
    KilnEngine::Resources::ResetForTests();
    KilnEngine::GC::ResetForTests();
    AppConst::ResetForTests();
    BootDbc::ResetForTests();
}

class AssetsTest : public ::testing::Test {
protected:
    // Ten frames make one second of fake time, which is the base for converting frame budgets into
    // seconds.
    static constexpr float kFrameSeconds = 0.1f;

    AssetsTest() {
        KilnEngine::Application::ResetForTests();
        // Has to come before the settings and seams below, since it would reset them again.
        ResetAssetStatics();
        KilnEngine::ApplicationSettings settings;
        settings.persistentDataPath = folder.File("persistent");
        settings.streamingAssetsPath = folder.File("streaming");
        KilnEngine::Application::Configure(settings);
        AppConst::ResBundleMode = true;
        // Runs load work on the calling thread, so results depend on the frames stepped and not on
        // thread timing.
        KilnEngine::detail::AssetAsyncQueue::SetExecutor(&KilnEngine::detail::AssetAsyncQueue::RunInline);
        // Must follow the reset above, which also covers the asset type registry.
        ConfigAssetTypes::Register();
        Assets::Seams::AssetsCrashLog::Set(crashes);
        Assets::Seams::AssetsAlert::Set(alerts);
        Foundation::Seams::CatchLog::Set(catches);
    }
    ~AssetsTest() override {
        // One last frame runs while the statics and seams are still in place. The members,
        // including the manager and loader references, are destroyed after this body.
        frames.Step();
        ResetAssetStatics();
        KilnEngine::Application::ResetForTests();
    }

    std::string StreamingFolder() const { return folder.File("streaming"); }
    std::string PatchFolder() const { return AppConst::AppBundlePatchPath(); }

    // The settings bundle with these single-file folders (absent: no list).
    static void AddSettings(KilnEngine::BundleBuilder& builder,
                            std::optional<std::vector<std::string>> singleFileFolders = std::vector<std::string>{}) {
        UpdatableGameConfig config;
        // An absent list and an empty one are different content: std::nullopt writes a
        // configuration without a list, while the default argument writes an empty one.
        config.SingleFileAbPathes = std::move(singleFileFolders);
        builder.Bundle(Assets::AssetbundleMapping::kSettingsBundleName)
            .AddSettings(Assets::AssetbundleMapping::kGameConfigAssetName, UpdatableGameConfig::TypeName, config);
    }
    // A bundle holding one text asset per path ("Assets/" + path), its text the path.
    static void AddTexts(KilnEngine::BundleBuilder& builder, const std::string& bundleName,
                         const std::vector<std::string>& paths) {
        KilnEngine::AssetBundleWriter& writer = builder.Bundle(bundleName);
        for (const std::string& path : paths) writer.AddText("Assets/" + path, path);
    }
    // The builder is left unchanged, so one builder can fill several folders, such as the
    // streaming folder first and the patch folder later.
    void BuildInto(const KilnEngine::BundleBuilder& builder, const std::string& where) const { builder.Build(where); }
    void Build(const KilnEngine::BundleBuilder& builder) const { builder.Build(StreamingFolder()); }

    // The manager on the managers' object, prepared; false when preparing failed.
    bool PrepareManager() {
        // Waking the manager adds the loader to the same object, so the component is looked up
        // after this.
        manager = ManagerBuilder::Get<Assets::AssetsManager>();
        loader = manager->GetComponent<Assets::AssetbundleLoader>();
        bool ready = false;
        // No frame is stepped here, so preparing counts as successful just when the callback runs
        // within the call.
        manager->Prepare([&ready] { ready = true; });
        if (!ready) {
            // Turns the captured log into test failures, so the reason for a failed preparation
            // shows up in the test output.
            for (const KilnEngine::LogEntry& entry : capture.Entries()) ADD_FAILURE() << entry.condition;
        }
        return ready;
    }
    // Steps frames until the condition holds (at most `budget` frames).
    bool StepUntil(const std::function<bool()>& done, int budget = 50) {
        // The condition is checked before each step and once more after the last one. If it
        // already holds, no frame passes; the default budget covers 5 seconds of fake time.
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            frames.Step();
        }
        return done();
    }

    // Declared first and therefore destroyed last, so the folder outlives the members that may
    // still have files in it open.
    KilnTests::ScratchFolder folder{"assets"};
    KilnEngine::FrameDriver frames{kFrameSeconds};
    KilnEngine::LogCapture capture;
    // Held by the fixture as well as the seam, so the messages stay readable after a seam is
    // reset.
    std::shared_ptr<CrashRecorder> crashes = std::make_shared<CrashRecorder>();
    std::shared_ptr<AlertRecorder> alerts = std::make_shared<AlertRecorder>();
    std::shared_ptr<CatchRecorder> catches = std::make_shared<CatchRecorder>();
    // Both references stay empty until PrepareManager or the test itself fills them.
    KilnEngine::Ref<Assets::AssetsManager> manager;
    KilnEngine::Ref<Assets::AssetbundleLoader> loader;
};

// Records what item callbacks receive.
struct ItemLog {
    std::vector<std::string> calls; // bundle name, or "null"
    // The callback keeps a pointer to this log, so the log must outlive the loads it was passed
    // to. The tag is copied and put in front of the entry: "a:" gives "a:ui.ab", or "a:null" when
    // no item came.
    Assets::AssetItem::Callback Record(const std::string& tag = {}) {
        return [this, tag](std::shared_ptr<Assets::AssetItem> item) {
            calls.push_back(tag + (item ? item->assetPath() : std::string("null")));
        };
    }
};

} // namespace AssetsTests
