/*
 * Runs the whole client in-process through App::RunClient, with command-line arguments and string
 * streams in place of a terminal, and checks the exit code, the printed text and the state left
 * behind. Each test writes its boot file into a scratch folder, builds the arguments from it and
 * runs. Handlers that must act inside a run are added to sceneLoaded beforehand, since RunClient
 * returns only when the run is over. The client keeps much of its state in statics, so the fixture
 * resets them before and after each test, and a test can still inspect them once the run has
 * ended.
 */
#include "app/BootScene.h"
#include "app/ClientMain.h"
#include "client/ClientServices.h"
#include "client/download/DownloadAlert.h"
#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "foundation/CoroutineManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/ConfigServices.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/config/UpdatableGameConfig.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/saving/FileSave.h"
#include "foundation/saving/GamePlayerPrefs.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "foundation/ui/SceneRoot.h"
#include "foundation/zipping/GZip.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/AndroidJavaRegistry.h"
#include "sdk/bridge/adapter/SDK.h"
#include "sdk/bridge/platform/RunOnMainThread.h"
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"
#include "sdk/core/ServiceManagerSource.h"
#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/MarloSdkFacades.h"
#include "startup/assets/AssetbundleMapping.h"
#include "startup/assets/AssetbundleLoader.h"
#include "startup/assets/AssetsManager.h"
#include "startup/assets/AssetsServices.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/launch/seams/AssetsPreparation.h"
#include "startup/launch/UpdateUI.h"
#include "startup/resources/ShellResources.h"
#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/SystemInfo.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/BundleBuilder.h"
#include "kiln/engine/tween/TweenManager.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/PlayerPrefs.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/assets/PngCodec.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace KilnEngine;

namespace {

class ClientMainTest : public ::testing::Test {
protected:
    // Resetting here as well as in TearDown gives a test a clean start even when something else in
    // the same process touched the statics first.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Everything a run of the client (the launcher included) leaves behind.
    static void Reset() {
        Application::ResetForTests();
        PlayerPrefs::ResetForTests();
        Input::ResetForTests();
        Screen::ResetForTests();
        SystemInfo::ResetForTests();
        Kiln::ResetForTests();
        Tweening::TweenManager::ResetForTests();
        AssetBundle::ResetForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        CoroutineManager::ResetForTests();
        Manager::ReportManager::ResetForTests();
        ::Networking::HttpHelper::ResetForTests();
        System::Net::HttpClient::ResetForTests();
        ClientServices::Reset();
        ::Networking::DownloadAlert::Reset();
        ConfigServices::Reset();
        AppConst::ResetForTests();
        BootDbc::ResetForTests();
        RuntimeChannelInfo::ResetForTests();
        Launch::UpdateHelper::ResetForTests();
        Launch::Seams::AssetsPreparation::Reset();
        Assets::AssetbundleMapping::ResetForTests();
        Assets::AssetbundleLoader::ResetForTests();
        Assets::AssetsManager::ResetForTests();
        Assets::AssetsServices::Reset();
        Launch::ShellResources::ResetForTests();
        UpdateUI::ResetForTests();
        SceneRoot::ResetForTests();
        Singleton<Manager::SaveManager>::ResetForTests();
        Singleton<Saving::FileSave>::ResetForTests();
        Singleton<Saving::GamePlayerPrefs>::ResetForTests();
        Singleton<Zipping::GZip>::ResetForTests();
        Foundation::Seams::SdkFacades::Reset();
        Marlo::MarloSdk::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Reset();
        Brenn::Adapter::SDK::ResetForTests();
        Wendal::Platform::RunOnMainThread::ResetForTests();
        Wendal::Platform::Simulated::SimulatedNativeSdk::ResetForTests();
        AndroidJavaRegistry::ResetForTests();
        AndroidJNI::ResetForTests();
        System::Threading::MainThread::ResetForTests();
    }

    // The streams are emptied first, so the text read after a run belongs to that run alone, also
    // where one test runs the client several times.
    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        return App::RunClient(args, out, err);
    }

    // The scratch folder itself serves as the streaming folder, so content built into it is what
    // the client finds. The list sets no frame count: a test adds --frames or arranges another way
    // for the run to end.
    std::vector<std::string> Args(const std::string& bootFile) {
        return {"--boot", bootFile, "--streaming", scratch.Path(), "--data", scratch.File("data"), "--fps", "0"};
    }

    // GoogleTest builds the members before SetUp and destroys them after TearDown, so the folder
    // and the log capture outlast both resets.
    KilnTests::ScratchFolder scratch{"client-main"};
    std::ostringstream out, err;
    LogCapture logs;
};

TEST_F(ClientMainTest, BootsTheBootSceneRunsTheFramesAndStops) {
    scratch.Write("boot.json", R"({"branch":"dev","region_id":3,"http_request_timeout_millis":10})");
    auto args = Args(scratch.File("boot.json"));
    args.insert(args.end(), {"--frames", "5"});
    EXPECT_EQ(Run(args), App::kExitOk) << err.str();
    EXPECT_NE(out.str().find("ran 5 frames"), std::string::npos) << out.str();
    // The engine's statics are reset only in TearDown, so the frame counter and the configuration
    // can still be read after the run.
    EXPECT_EQ(Time::frameCount(), 5);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.File("data")));
    // The boot component woke and seeded the configuration, floors applied.
    EXPECT_EQ(AppConst::Branch, "dev");
    // The boot file asks for 10 ms, which is under the minimum, so the minimum is what remains.
    EXPECT_EQ(AppConst::HttpRequestTimeoutMillis, AppConst::kMinHttpRequestTimeoutMillis);
}

// The launcher and telemetry reach the SDK through the real facades over
// the bridge; the native side here has no services, so a start fails with
// (-1, -1) and the run goes on.
TEST_F(ClientMainTest, TheRunServesTheSdkThroughTheFacadesOverTheBridge) {
    scratch.Write("boot.json", "{}");
    std::vector<std::pair<int, int>> answers;
    // Added before the run, the handler fires when the scene is loaded inside it, at a point where
    // the facades must already be in place. It captures answers by reference, which holds because
    // the run ends within this test.
    SceneManager::sceneLoaded().Add([&](Scene, LoadSceneMode) {
        EXPECT_NE(dynamic_cast<Marlo::MarloSdkFacades*>(Foundation::Seams::SdkFacades::Current().get()), nullptr);
        Foundation::Seams::SdkFacades::Current()->InitializeSDK(
            [&](int code, int subCode) { answers.emplace_back(code, subCode); });
    });
    auto args = Args(scratch.File("boot.json"));
    args.insert(args.end(), {"--frames", "3"});
    EXPECT_EQ(Run(args), App::kExitOk) << err.str();
    // Comparing the whole list also proves that the callback came once, not just that it carried
    // the right codes.
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{-1, -1}}));
    EXPECT_FALSE(Marlo::MarloSdk::Instance()->Initialized());
}

// A component that quits the game on its third frame.
class Quitter : public MonoBehaviour {
public:
    void Update() override {
        // The count is raised before the comparison, so updates one and two pass and the third
        // quits with code 7.
        if (++m_Frames == 3) Application::Quit(7);
    }
    int m_Frames = 0;
};

TEST_F(ClientMainTest, QuitFromTheGameEndsTheRunWithItsExitCode) {
    scratch.Write("boot.json", "{}");
    // Runs without --frames: only the quit can end it.
    SceneManager::sceneLoaded().Add([](Scene, LoadSceneMode) { SceneObject::Create("q")->AddComponent<Quitter>(); });
    EXPECT_EQ(Run(Args(scratch.File("boot.json"))), 7) << err.str();
    // The frame in which the quit is asked for still counts, hence 3 and not 2.
    EXPECT_NE(out.str().find("ran 3 frames"), std::string::npos) << out.str();
}

TEST_F(ClientMainTest, PreferencesSetDuringTheRunAreSavedAtTheEnd) {
    scratch.Write("boot.json", "{}");
    SceneManager::sceneLoaded().Add([](Scene, LoadSceneMode) { PlayerPrefs::SetString("k", "v"); });
    auto args = Args(scratch.File("boot.json"));
    args.insert(args.end(), {"--frames", "1"});
    ASSERT_EQ(Run(args), App::kExitOk) << err.str();
    // Reloading first makes the check about what the run saved, not about a value still held in
    // memory.
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
}

// The stop a signal asks for while the boot file is still being read (a large
// one takes a while) ends the run at its first frame instead of being lost.
using ClientStopThreaded = ClientMainTest;

// The alias gives this test a suite name of its own on the same fixture, so it can be selected
// apart from the others. A named pipe stands in for a slow boot file: the client stays in its read
// until the writer thread closes the other end, which leaves a known moment to ask for the stop.
TEST_F(ClientStopThreaded, AStopAskedForWhileTheBootFileIsReadEndsTheRunAtTheFirstFrame) {
    const std::string fifo = scratch.File("boot.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // Opens only once the client has opened the file for reading; the
        // client cannot finish reading before this end is closed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int fd = -1;
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            // A non-blocking open for writing fails while the pipe has no reader, so the first
            // success proves that the client has opened the boot file. A blocking open could wait
            // forever if the client never got that far, whereas this loop gives up after ten
            // seconds.
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd < 0) return;
        // The stop has to come before the write and the close. Once the pipe is closed the client
        // can finish reading, and the request might then arrive after the boot phase this test is
        // about.
        App::RequestClientStop();
        EXPECT_EQ(::write(fd, "{}", 2), 2);
        ::close(fd);
    });
    auto args = Args(fifo);
    // The frame count is a backstop: if the stop were lost, the run would end after 50 frames and
    // fail the check on the output instead of hanging.
    args.insert(args.end(), {"--frames", "50"});
    const int code = Run(args);
    // The thread must be joined before it goes out of scope, as destroying a joinable std::thread
    // ends the program.
    writer.join();
    EXPECT_EQ(code, App::kExitOk) << err.str();
    EXPECT_NE(out.str().find("ran 1 frames"), std::string::npos) << out.str();
}

TEST_F(ClientMainTest, UnusableBootFileOrFolderEndsWithCodeTwoAndAClearMessage) {
    // The object breaks off after its first key, so this is a syntax error, while the files after
    // it are valid JSON with unsuitable content.
    scratch.Write("bad.json", "{\"branch\": ");
    scratch.Write("array.json", "[1, 2]");
    scratch.Write("typo.json", R"({"region_id": "three"})");
    scratch.Write("ok.json", "{}");
    scratch.Write("sdk-type.json", R"({"sdk_settings": {"bearer_token": 7}})");
    scratch.Write("sdk-form.json", R"({"sdk_settings": {"log_gateway_key": "secret-key-value"}})");
    // Pairs a full argument list with a piece of the message it must produce. A fragment is
    // enough, so the rest of the wording can change without touching the table.
    struct Case { std::vector<std::string> args; std::string message; };
    // The cases follow the input from the outside in: first a boot file that can't be read or
    // parsed, then values of the wrong type or form, then missing folders and files named by other
    // options, and last faults in the command line itself, which need no boot file.
    const Case cases[] = {
        {Args(scratch.File("missing.json")), "cannot read boot file"},
        {Args(scratch.Path()), "it is a folder"},
        {Args(scratch.File("bad.json")), "is not valid JSON"},
        {Args(scratch.File("array.json")), "must hold a JSON object"},
        {Args(scratch.File("typo.json")), "region_id"},
        {Args(scratch.File("sdk-type.json")), "sdk_settings.bearer_token must be a text"},
        {Args(scratch.File("sdk-form.json")), "the log gateway key must be 32 upper-case"},
        {{"--boot", scratch.File("ok.json"), "--streaming", scratch.File("nowhere")}, "does not exist"},
        {{"--boot", scratch.File("ok.json"), "--streaming", scratch.Path(), "--data", scratch.File("data"), "--trust-ca",
          scratch.File("no-ca.pem")},
         "certificate authority file"},
        {{"--frames", "x"}, "--frames needs a whole number"},
        {{"--what"}, "unknown option '--what'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), App::kExitUsage) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    EXPECT_EQ(err.str().find("secret-key-value"), std::string::npos) << "a setting's value is never shown";
}

TEST_F(ClientMainTest, ABootFileOverTheSizeLimitOrAnEndlessDeviceEndsWithCodeTwoNamingIt) {
    // Valid JSON if it were read: only its size refuses it.
    scratch.Write("big.json", "{}" + std::string(App::kMaxBootFileBytes - 1, ' '));
    // The two braces count towards the size: limit - 2 spaces make a file of exactly the limit,
    // which is accepted, while limit - 1 spaces in big.json make it one byte too long.
    scratch.Write("at-limit.json", "{}" + std::string(App::kMaxBootFileBytes - 2, ' '));
    // /dev/zero has no end and reports no useful size, so only a limit on the bytes actually read
    // can refuse it.
    for (const std::string& file : {std::string("/dev/zero"), scratch.File("big.json")}) {
        EXPECT_EQ(Run(Args(file)), App::kExitUsage) << file;
        EXPECT_NE(err.str().find("boot file '" + file + "' is too large"), std::string::npos) << err.str();
    }
    auto args = Args(scratch.File("at-limit.json"));
    args.insert(args.end(), {"--frames", "1"});
    EXPECT_EQ(Run(args), App::kExitOk) << err.str();
}

TEST_F(ClientMainTest, TheLauncherPrintsEachStateAsItIsEnteredAndThenItsTipsLine) {
    // The least content the asset preparation needs: the settings bundle and the manifest.
    KilnEngine::BundleBuilder content;
    content.Bundle(Assets::AssetbundleMapping::kSettingsBundleName)
        .AddSettings(Assets::AssetbundleMapping::kGameConfigAssetName, UpdatableGameConfig::TypeName,
                     UpdatableGameConfig{});
    // Built into the folder that Args passes as --streaming, and before the run, so the asset
    // preparation finds the bundle and the manifest there.
    content.Build(scratch.Path());
    // Abroad: no health advice, so the machine starts on the second frame.
    scratch.Write("boot.json",
                  R"({"build_timestamp":"b1","res_bundle_mode":true,"local_configs":[{"is_abroad":true}]})");
    auto args = Args(scratch.File("boot.json"));
    args.insert(args.end(), {"--frames", "5"});
    ASSERT_EQ(Run(args), App::kExitOk) << err.str();

    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // The first two states print no tips line, the next two are each followed by theirs. The texts
    // come from BootDbc after the run, so the test follows the table's wording instead of fixing
    // it here.
    const std::vector<std::string> expected = {
        "launch: Launch.CheckOverrideInstallState", "launch: Launch.LaunchStartState",
        // Outside update mode the first start exports the packaged lists and goes to the Lua host.
        "launch: Launch.ExportDatabaseState",       BootDbc::GetUILang("components_exporting"),
        "launch: Launch.GotoLuaState",              BootDbc::GetUILang(UpdateUI::kComponentsLoadingKey),
        "kiln-client: ran 5 frames, exit code 0"};
    // Whole lists are compared, so an extra, missing or reordered line fails as well.
    EXPECT_EQ(lines, expected) << out.str();
    EXPECT_EQ(logs.Count(LogType::Warning, "the launch waits"), 0u);
    EXPECT_EQ(out.str().find('\r'), std::string::npos) << "a stream that is no terminal gets plain lines";
}

// Uses the same region setting and frame count as the test above but builds no bundles, so the
// missing content alone accounts for the difference.
TEST_F(ClientMainTest, WithoutContentTheLauncherWaitsAtTheAssetPreparation) {
    scratch.Write("boot.json", R"({"local_configs":[{"is_abroad":true}]})");
    auto args = Args(scratch.File("boot.json"));
    args.insert(args.end(), {"--frames", "5"});
    ASSERT_EQ(Run(args), App::kExitOk) << err.str();
    EXPECT_NE(out.str().find("launch: Launch.LaunchStartState\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("GotoLuaState"), std::string::npos) << out.str();
    // One warning over five frames: the wait is reported once, not on each frame.
    EXPECT_EQ(logs.Count(LogType::Warning, "the launch waits"), 1u);
}

// Pixels of a region (design units around the screen's centre, y up) that
// stand out from `background` by more than a plain difference.
int Ink(const KilnEngine::detail::RgbaImage& image, float cx, float cy, float w, float h, std::array<int, 3> background) {
    // Compared with the sum of the three channel differences. Against (18, 23, 38), a pixel of
    // (48, 53, 68) differs by exactly 90 and doesn't count, while (49, 53, 68) differs by 91 and
    // does.
    constexpr int kInkDifference = 90;
    int count = 0;
    // The centre is moved to the middle of the image. At width 750, a region with cx -240 and w
    // 120 covers columns 75 up to but not including 195.
    const int x0 = static_cast<int>(image.width / 2 + cx - w / 2), x1 = static_cast<int>(image.width / 2 + cx + w / 2);
    // cy is added, not subtracted, so y up holds only for an image whose row 0 is the bottom one.
    // The region must lie inside the image, as the loops below index the pixels directly.
    const int y0 = static_cast<int>(image.height / 2 + cy - h / 2), y1 = static_cast<int>(image.height / 2 + cy + h / 2);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4;
            // The bytes are promoted to int before the subtraction, so a darker pixel gives a
            // negative difference for abs and does not wrap round. Alpha, the fourth byte, is left
            // out.
            const int d = std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]);
            if (d > kInkDifference) ++count;
        }
    return count;
}

TEST_F(ClientMainTest, TheScreenshotShowsTheLauncher) {
    // Without is_abroad in the boot file the health advice is shown, which the second region below
    // relies on.
    scratch.Write("boot.json", R"({"http_request_timeout_millis":10})");
    auto args = Args(scratch.File("boot.json"));
    // The test does not create the "shots" folder, so the client has to make it for the picture to
    // be found.
    args.insert(args.end(), {"--frames", "30", "--screenshot", scratch.File("shots/launcher.png")});
    ASSERT_EQ(Run(args), App::kExitOk) << err.str();
    std::ifstream file(scratch.File("shots/launcher.png"), std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const KilnEngine::detail::RgbaImage image = KilnEngine::detail::PngCodec::Decode(png);
    // The picture has the UI's design size, so one design unit is one pixel and the regions below
    // need no scaling.
    ASSERT_EQ(image.width, 750);
    ASSERT_EQ(image.height, 1334);
    const std::array<int, 3> background = {18, 23, 38};
    EXPECT_GT(Ink(image, 0, 300, 600, 200, background), 1000) << "the logo";
    EXPECT_GT(Ink(image, 0, -80, 640, 160, background), 2000) << "the health advice, in Chinese";
    // Measured against black instead of the screen's background: of the region's 600 x 24 = 14400
    // pixels, more than 12000 must be clearly lighter than black, so the track has to fill nearly
    // all of it.
    EXPECT_GT(Ink(image, 0, -480, 600, 24, {0, 0, 0}), 600 * 20) << "the progress bar's track";
    // Button labels: dark strokes on the gold buttons.
    const std::array<int, 3> gold = {237, 194, 82};
    // Here the button's own colour is the background, so the strokes are what counts: more than
    // 150 of the 120 x 40 = 4800 pixels around each label.
    for (float x : {-240.0f, -80.0f, 80.0f}) EXPECT_GT(Ink(image, x, -620, 120, 40, gold), 150) << "label at " << x;
}

TEST_F(ClientMainTest, HelpPrintsUsageAndSucceeds) {
    // Help is answered without a boot file and counts as success, unlike the faulty command lines
    // that end with the usage code.
    EXPECT_EQ(Run({"--help"}), App::kExitOk);
    EXPECT_NE(out.str().find("Usage: kiln-client"), std::string::npos);
    EXPECT_NE(out.str().find("--frames N"), std::string::npos);
}

} // namespace
