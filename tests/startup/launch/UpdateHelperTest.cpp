/*
 * Checks the update helpers: comparing version strings, the health-advice flag with its callback,
 * and clearing downloaded files. The clearing tests build a small data folder on disk, point the
 * application's paths at it, run the real deletion and list what is left. Much of the state is
 * static or held in singletons, so fixtures reset it before and after each test. Quitting and
 * relaunching are only recorded, which lets a test go on after a full clear.
 */
#include "startup/launch/UpdateHelperTestSupport.h"

#include "foundation/Singleton.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/RemoteConfig.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/saving/FileSave.h"
#include "foundation/seams/sdk/NeutralSdkFacades.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "kiln/engine/Application.h"
#include "support/ScratchFolder.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Text.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

using namespace KilnEngine;
using Launch::UpdateHelper;
using LaunchTests::LaunchUiTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// ---- version comparison ----

struct VersionCase {
    std::optional<std::string> other;
    std::optional<std::string> base; // null: the application's version
    // True when base is the higher version: "1.0.9" against base "1.0.10" gives true, and the two
    // swapped give false.
    bool greater;
    friend std::ostream& operator<<(std::ostream& out, const VersionCase& c) {
        return out << c.other.value_or("<null>") << " vs base " << c.base.value_or("<app>");
    }
};

class VersionComparison : public ::testing::TestWithParam<VersionCase> {
protected:
    // The version a null base stands for: 1.2.2 is below it and gives true, 1.2.4 is above it and
    // gives false.
    VersionComparison() { Application::SetVersion("1.2.3"); }
    ~VersionComparison() override { Application::ResetForTests(); }
};

// Parts are compared from the left and the first difference decides. Positions that only one side
// has are ignored, so 1.2 and 1.2.1 count as equal and give false in both directions.
TEST_P(VersionComparison, ComparesPartsAsIntegersOverTheCommonPositions) {
    EXPECT_EQ(UpdateHelper::IsLocalAppVerGreaterThan(GetParam().other, GetParam().base), GetParam().greater);
}

// As numbers 9 < 10, where text order would say otherwise. A part that is no number gives false
// when it is reached, as in "1.a", but 1 < 2 settles "1.5" against "2.a" before that.
// "1.99999999999" reads as 1.0 and is therefore below 1.5. A null or empty version on either side
// gives false, except a null base.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionComparison,
    ::testing::Values(VersionCase{"1.0.9", "1.0.10", true}, VersionCase{"1.0.10", "1.0.9", false},
                      VersionCase{"1.9.9", "1.10.0", true}, VersionCase{"1.a", "1.0", false},
                      VersionCase{"1.0", "1.a", false}, VersionCase{"2.0.0.1", "2.0.0", false},
                      VersionCase{"1.2", "1.2.1", false}, VersionCase{"1.2.1", "1.2", false},
                      VersionCase{"1.2.3", "1.2.3", false}, VersionCase{"0.9", "1", true},
                      VersionCase{"1.5", "2.a", true} /* the first difference decides */,
                      VersionCase{" 1.+2", "1.3 ", true} /* int parsing: blanks and a plus sign */,
                      VersionCase{"1.-1", "1.0", true}, VersionCase{"1.99999999999", "1.5", true} /* overflow is 0 */,
                      VersionCase{"1..2", "1.0.3", true} /* an empty part is 0 */, VersionCase{"", "1.0", false},
                      VersionCase{std::nullopt, "1.0", false}, VersionCase{"1.0", "", false},
                      VersionCase{"1.2.2", std::nullopt, true}, VersionCase{"1.2.4", std::nullopt, false}));

// ---- health advice ----

TEST(UpdateHelperHealthAdvice, FinishingSetsTheFlagAndCallsTheCallbackEachTime) {
    LogCapture capture;
    // Flag and callback are static and outlive a test, so they are cleared here and again at the
    // end.
    UpdateHelper::ResetForTests();
    EXPECT_FALSE(UpdateHelper::isHealthAdvicePlayFinish());
    UpdateHelper::SetHealthAdvicePlayFinish(); // no callback yet
    EXPECT_TRUE(UpdateHelper::isHealthAdvicePlayFinish());

    int calls = 0;
    // Throws on purpose after counting: the call has to arrive, the error must be logged and not
    // reach the caller, and the flag must stay set.
    UpdateHelper::set_OnHealthAdvicePlayFinish(System::Action<>([&] {
        ++calls;
        throw std::runtime_error("lua error");
    }));
    // The flag is already true from the first call. The callback runs all the same, so it isn't
    // tied to the change from false to true.
    UpdateHelper::SetHealthAdvicePlayFinish();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.Count(LogType::Error, "UpdateHelper.SetHealthAdvicePlayFinish"), 1u) << "a failing callback is logged";
    EXPECT_TRUE(UpdateHelper::isHealthAdvicePlayFinish());
    // Also drops the callback, which holds a reference to the local variable calls and must not
    // outlive this test.
    UpdateHelper::ResetForTests();
    EXPECT_FALSE(UpdateHelper::isHealthAdvicePlayFinish());
    EXPECT_TRUE(UpdateHelper::OnHealthAdvicePlayFinish().IsNull());
}

// ---- cache clearing on a scratch tree ----

class RelaunchRecorder : public Foundation::Seams::NeutralSdkFacades {
public:
    // Counts in place of a real relaunch, so the test process keeps running.
    void RelaunchApplication() override { ++relaunches; }
    int relaunches = 0;
};

// Gives each test a fresh tree with patch, configuration and hero skill files, plus one save file
// beside them that no clearing may touch.
class ClearCacheTest : public LaunchUiTest {
protected:
    // The order matters: old settings are dropped, the data path is configured, and only then are
    // the base folders set up and the paths read. Read any earlier, they wouldn't point into the
    // scratch folder and the files would be written elsewhere.
    ClearCacheTest() {
        ResetSettings();
        ApplicationSettings settings;
        settings.persistentDataPath = scratch.File("data");
        settings.streamingAssetsPath = scratch.File("streaming");
        Application::Configure(settings);
        AppConst::InitBaseDir();
        patch = AppConst::AppBundlePatchPath();
        conf = AppConst::GetBaseConfPath("");
        skills = scratch.File("data/heroSkills");
        for (const std::string& file : {patch + "/lua.ab", patch + "/prefabs/ui.ab", conf + "/version_save",
                                        skills + "/101.bin", scratch.File("data/game_save.bin")})
            Write(file);
        facades = std::make_shared<RelaunchRecorder>();
        Foundation::Seams::SdkFacades::Set(facades);
    }
    // Runs before the member scratch is destroyed, so no setting or singleton still uses the
    // folder when it goes.
    ~ClearCacheTest() override { ResetSettings(); }

    // Static, and used from both constructor and destructor, so a test neither inherits state from
    // the one before nor leaves its own behind.
    static void ResetSettings() {
        AppConst::ResetForTests();
        BootDbc::ResetForTests();
        Foundation::Seams::SdkFacades::Reset();
        Singleton<Manager::SaveManager>::ResetForTests();
        Singleton<Saving::FileSave>::ResetForTests();
        Application::ResetForTests();
    }
    static void Write(const std::string& path) {
        // An ofstream doesn't create folders, and without the parents the write would fail
        // silently and leave nothing to clear.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "old";
    }
    // Replaces the whole current configuration. sdk_mode is what decides between a relaunch and a
    // quit after a full clear.
    static void UseSdkMode(bool on) {
        auto config = std::make_shared<RemoteConfig>();
        config->sdk_mode = on;
        AppConst::set_RemoteConf(config);
    }
    // Files left under the data folder, relative to it.
    std::vector<std::string> Remaining() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.File("data")))
            if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), scratch.File("data")).generic_string());
        // Directory iteration has no fixed order, so the list is sorted for the exact comparisons.
        // Together with the forward slashes of generic_string() it reads the same on every
        // platform.
        std::sort(files.begin(), files.end());
        return files;
    }

    KilnTests::ScratchFolder scratch{"clear-cache"};
    std::string patch;
    std::string conf;
    std::string skills;
    std::shared_ptr<RelaunchRecorder> facades;
};

// With true, only patch and configuration are emptied. Hero skills, the saved settings and the
// running application stay as they are, which is what sets this apart from the user's own
// clearing.
TEST_F(ClearCacheTest, AReinstallEmptiesPatchAndConfigurationOnlyAndKeepsTheFolders) {
    Manager::SaveManager::Instance()->set_BuildTimestamp(std::string("stamp-1"));
    EXPECT_TRUE(UpdateHelper::ClearCacheAssetInApp(true));
    EXPECT_THAT(Remaining(), ElementsAre("game_save.bin", "heroSkills/101.bin"));
    EXPECT_TRUE(fs::is_directory(patch + "/prefabs")) << "folders stay";
    EXPECT_EQ(Manager::SaveManager::Instance()->BuildTimestamp(), std::optional<std::string>("stamp-1"));
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(facades->relaunches, 0);
}

struct UserClearCase {
    const char* name;
    bool sdkMode;
    bool quits;
    int relaunches;
};

class UserClear : public ClearCacheTest, public ::testing::WithParamInterface<UserClearCase> {};

// With false, the saved settings and the hero skills go too, and the application has to restart,
// since it is still running with what was just deleted.
TEST_P(UserClear, ClearsSettingsAndEveryCacheFolderThenRestarts) {
    UseSdkMode(GetParam().sdkMode);
    Manager::SaveManager::Instance()->set_LangCodeSaved(std::string("en"));
    Saving::FileSave::Instance()->Save(); // the key is on disk before the clearing
    EXPECT_TRUE(UpdateHelper::ClearCacheAssetInApp(false));
    // Asks the save manager and not the disk, so a value left in memory after the files are gone
    // would be noticed as well.
    EXPECT_FALSE(Manager::SaveManager::Instance()->HasSave(Manager::SaveManager::LANGUAGE_SAVE_KEY));
    const std::vector<std::string> left = Remaining();
    // Looks only for files in the three cleared folders. An exact list would also depend on what
    // the save above wrote into the data folder.
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& f) {
        return f.starts_with("patch/") || f.starts_with("conf/") || f.starts_with("heroSkills/");
    })) << ::testing::PrintToString(left);
    EXPECT_EQ(Application::QuitRequested(), GetParam().quits);
    EXPECT_EQ(facades->relaunches, GetParam().relaunches);
}

// Exactly one way out per mode: with sdk_mode one relaunch and no quit, otherwise a quit and no
// relaunch.
INSTANTIATE_TEST_SUITE_P(Modes, UserClear,
                         ::testing::Values(UserClearCase{"SdkModeRelaunches", true, false, 1},
                                           UserClearCase{"OtherwiseQuits", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClearCacheTest, AFailingDeletionDoesNotStopTheRestAndIsReported) {
    // Brought to forward slashes, as the remover does with the path it is given. Otherwise the
    // comparison could miss on a platform with other separators and no deletion would fail.
    const std::string stuck = fs::path(patch + "/lua.ab").generic_string();
    // Captures the path by value, because the remover is stored and may outlive the local
    // variable.
    UpdateHelper::SetFileRemoverForTests([stuck](const fs::path& file, std::error_code& error) {
        if (file.generic_string() == stuck) {
            error = std::make_error_code(std::errc::permission_denied);
            return false;
        }
        // Really deletes the other files, so the list below shows that the clearing went on after
        // the failure.
        fs::remove(file, error);
        return !error;
    });
    EXPECT_FALSE(UpdateHelper::ClearCacheAssetInApp(true));
    EXPECT_THAT(Remaining(), ElementsAre("game_save.bin", "heroSkills/101.bin", "patch/lua.ab"))
        << "every other file of both folders went";
    // One failing file gives one log entry, and that entry has to name the file.
    EXPECT_EQ(capture.Count(LogType::Error, UpdateHelper::ClearCacheLog), 1u);
    EXPECT_TRUE(capture.Contains(stuck));
}

TEST_F(ClearCacheTest, EmptyingNeverFollowsLinksOutOfTheFolder) {
    Write(scratch.File("outside/keep.txt"));
    // One link to a folder and one to a file, both leading out of the patch folder. Following the
    // first would delete keep.txt.
    fs::create_directory_symlink(scratch.File("outside"), patch + "/linked");
    fs::create_symlink(scratch.File("outside/keep.txt"), patch + "/keep-link");
    const UpdateHelper::FolderClearResult result = UpdateHelper::EmptyFolder(patch);
    EXPECT_TRUE(result.ok()) << result.firstError;
    // lua.ab and prefabs/ui.ab are the two files. Had the folder link been entered, keep.txt would
    // have been counted as well.
    EXPECT_EQ(result.deleted, 4) << "two files and the two links themselves";
    EXPECT_TRUE(fs::exists(scratch.File("outside/keep.txt")));
    // symlink_status looks at the link itself. A plain exists() follows it and would also say
    // false for a link that is still there but has lost its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(patch + "/linked")));
}

TEST_F(ClearCacheTest, AMissingOrUnnamedFolderIsSkipped) {
    fs::remove_all(conf);
    const UpdateHelper::FolderClearResult missing = UpdateHelper::EmptyFolder(conf);
    // A folder that isn't there is marked as missing and still counts as ok, since there is
    // nothing to delete. An empty name and the path of a file are treated the same way.
    EXPECT_TRUE(missing.missing);
    EXPECT_TRUE(missing.ok());
    EXPECT_TRUE(UpdateHelper::EmptyFolder("").missing);
    EXPECT_TRUE(UpdateHelper::EmptyFolder(patch + "/lua.ab").missing) << "a file is no folder";
    EXPECT_TRUE(fs::exists(patch + "/lua.ab"));
}

TEST_F(ClearCacheTest, WithoutADataFolderNothingOutsideIsTouched) {
    // Both have to be reset: the application loses its data path, and AppConst the folders it
    // worked out from it in the constructor.
    Application::ResetForTests(); // no persistent data folder any more
    AppConst::ResetForTests();
    EXPECT_FALSE(UpdateHelper::ClearCacheAssetInApp(false)) << "the folders can't be named";
    // Each folder that can't be named is logged by itself. The hero skills add no third entry, and
    // their files must still be there.
    EXPECT_EQ(capture.Count(LogType::Error, UpdateHelper::ClearCacheLog), 2u) << "patch and configuration";
    EXPECT_TRUE(fs::exists(skills + "/101.bin"));
}

// ---- the user's clear-cache prompt ----

TEST_F(ClearCacheTest, ThePromptClearsOnlyOnConfirm) {
    // Opens the prompt without clearing anything. The deletion hangs on the confirm button, so
    // cancel is tried first, while the files are still there to be checked.
    UpdateHelper::ClearGameCache();
    Ref<AlertPanel> box = Object::FindObjectOfType<AlertPanel>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title()->text(), BootDbc::GetUILang("hint"));
    // A key without a text is shown as the key followed by ":none".
    EXPECT_EQ(box->content()->text(), "clear_cache_tips:none") << "the built-in table lacks the key";
    EXPECT_EQ(box->positiveBtnName()->text(), BootDbc::GetUILang("confirm"));
    box->negativeBtn()->OnPointerClick();
    frames.Step();
    EXPECT_FALSE(box);
    EXPECT_TRUE(fs::exists(patch + "/lua.ab")) << "cancel clears nothing";

    UpdateHelper::ClearGameCache();
    // Has to be looked up again, because the first box was destroyed after cancel and each call
    // opens a new one.
    box = Object::FindObjectOfType<AlertPanel>();
    ASSERT_TRUE(box);
    box->positiveBtn()->OnPointerClick();
    // No frame is stepped in between: the files are gone by the time the click returns. No test
    // configuration turned sdk_mode on, so the application is asked to quit.
    EXPECT_FALSE(fs::exists(patch + "/lua.ab"));
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(ClearCacheTest, ClearLanguageCodeMakesTheNextReadTakeTheKeyAgain) {
    Manager::SaveManager& saved = *Manager::SaveManager::Instance();
    saved.set_LangCodeSaved(std::string("ja"));
    EXPECT_EQ(saved.LangCodeSaved(), "ja");
    // Writes the key past the save manager, so its remembered "ja" and the stored "ko" now differ.
    // The value is a small JSON object, and the getter returns its id.
    saved.Saver().SetString(Manager::SaveManager::LANGUAGE_SAVE_KEY, R"({"id":"ko"})");
    EXPECT_EQ(saved.LangCodeSaved(), "ja") << "cached";
    // Forgets the remembered value but not the stored key. If the key went too, the next read
    // couldn't return "ko".
    UpdateHelper::ClearLanguageCode();
    EXPECT_EQ(saved.LangCodeSaved(), "ko");
}

} // namespace
