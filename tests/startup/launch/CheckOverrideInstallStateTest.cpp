// The reinstall check on a scratch tree: which starts empty the patch and
// configuration folders, what is saved, and what a failing deletion does.

#include "startup/launch/states/CheckOverrideInstallState.h"

#include "startup/launch/LaunchFlowTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

namespace LaunchTests {
namespace {

namespace fs = std::filesystem;
using Launch::CheckOverrideInstallState;
using ::testing::Contains;
using ::testing::HasSubstr;

// Each test starts with three old files: two in the patch folder, one of them nested, and one in
// the configuration folder.
class ReinstallCheckTest : public LaunchFlowTest {
protected:
    // The order matters: the two paths are read once the base folder is set up, and `Populate`
    // builds its file names from them.
    ReinstallCheckTest() {
        AppConst::InitBaseDir();
        patch = AppConst::AppBundlePatchPath();
        conf = AppConst::GetBaseConfPath("");
        Populate();
    }

    // Can be called again after a clearing, to stand for files gathered between two starts.
    void Populate() {
        Write(patch + "/lua.ab");
        Write(patch + "/prefabs/ui.ab");
        Write(conf + "/primary_confings_save");
    }
    static void Write(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "old";
    }
    static Manager::SaveManager& Saved() { return *Manager::SaveManager::Instance(); }
    // Lists regular files only, so empty folders count as cleared. A missing folder is skipped
    // because iterating over it would throw. Paths are relative to the data folder and sorted,
    // since directory order is unspecified and the tests compare whole lists.
    std::vector<std::string> Remaining() const {
        std::vector<std::string> files;
        for (const std::string& folder : {patch, conf}) {
            if (!fs::exists(folder)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (!entry.is_regular_file()) continue;
                files.push_back(fs::relative(entry.path(), scratch.File("data")).generic_string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string patch;
    std::string conf;
};

// A null `saved` leaves the stored stamp unset. A null `savedAfter` means no stamp may remain,
// whether it reads back as null or as empty text.
struct ReinstallCase {
    const char* name;
    std::optional<std::string> saved;
    std::optional<std::string> build;
    bool patchFolderMissing;
    bool cleared;
    std::optional<std::string> savedAfter;
    bool reportsEmptyStamp;
    friend std::ostream& operator<<(std::ostream& out, const ReinstallCase& c) { return out << c.name; }
};

class ReinstallTable : public ReinstallCheckTest, public ::testing::WithParamInterface<ReinstallCase> {};

TEST_P(ReinstallTable, ClearsExactlyWhenTheStampChangedAndSavesTheNewOne) {
    const ReinstallCase& c = GetParam();
    if (c.saved) Saved().set_BuildTimestamp(c.saved);
    AppConst::BuildTimestamp = c.build;
    // Takes away both patch files along with their folder, so only the configuration file is left
    // to be kept or cleared.
    if (c.patchFolderMissing) fs::remove_all(patch);

    CheckOverrideInstallState::ClearLastVersionPatch();

    // Written in sorted order to match what `Remaining` returns.
    const std::vector<std::string> all = {"conf/primary_confings_save", "patch/lua.ab", "patch/prefabs/ui.ab"};
    const std::vector<std::string> confOnly = {"conf/primary_confings_save"};
    if (c.cleared) {
        EXPECT_TRUE(Remaining().empty());
        EXPECT_TRUE(fs::is_directory(conf)) << "the folders stay";
        // Clearing deletes files but keeps folders, nested ones too. When the case removed the
        // patch folder beforehand, there is no nested folder to look for.
        if (!c.patchFolderMissing) {
            EXPECT_TRUE(fs::is_directory(patch + "/prefabs"));
        }
    } else {
        EXPECT_EQ(Remaining(), c.patchFolderMissing ? confOnly : all);
    }
    if (c.savedAfter) {
        EXPECT_EQ(Saved().BuildTimestamp(), c.savedAfter);
    } else {
        EXPECT_EQ(Saved().BuildTimestamp().value_or(""), "") << "no stamp is kept";
    }
    const std::vector<std::string> messages = catchLog->Messages();
    if (c.reportsEmptyStamp) {
        EXPECT_THAT(messages, Contains(HasSubstr(CheckOverrideInstallState::kEmptyBuildTimestampLog)));
    } else {
        // The streamed text is evaluated only when the assertion fails, and then the list has a
        // first message, so `front()` is never called on an empty list.
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
    // Holds for every row: neither a missing folder nor an empty build stamp may produce an error
    // entry.
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 0u);
}

// B1 against B2 clears and saves B2; B1 against B1 keeps everything. With no build stamp the
// folders are cleared even when the saved one is null too, so equality alone doesn't decide. An
// absent patch folder changes nothing in that choice: a null saved stamp still clears the
// configuration file, and an equal one keeps it.
INSTANTIATE_TEST_SUITE_P(
    Starts, ReinstallTable,
    ::testing::Values(ReinstallCase{"first_start", std::nullopt, "B1", false, true, "B1", false},
                      ReinstallCase{"same_stamp", "B1", "B1", false, false, "B1", false},
                      ReinstallCase{"new_package", "B1", "B2", false, true, "B2", false},
                      ReinstallCase{"empty_build_stamp", "B1", "", false, true, std::nullopt, true},
                      ReinstallCase{"no_build_stamp", std::nullopt, std::nullopt, false, true, std::nullopt, true},
                      ReinstallCase{"missing_patch_folder", std::nullopt, "B1", true, true, "B1", false},
                      ReinstallCase{"same_stamp_missing_folder", "B1", "B1", true, false, "B1", false}),
    [](const ::testing::TestParamInfo<ReinstallCase>& info) { return std::string(info.param.name); });

TEST_F(ReinstallCheckTest, ASecondStartClearsOnlyWhenTheBuildHasNoStamp) {
    struct Case {
        const char* name;
        std::optional<std::string> build;
        bool secondClears;
    };
    // With B1 the first start saves the stamp, so the second finds it equal and keeps the new
    // files. With an empty stamp nothing is saved to compare with, so the second start clears
    // again.
    for (const Case& c : {Case{"stamped", "B1", false}, Case{"unstamped", "", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one fixture, so the B1 left by the first has to be removed. The files
        // need no such step, because the first case ends with the tree filled.
        Saved().set_BuildTimestamp(std::nullopt);
        AppConst::BuildTimestamp = c.build;
        CheckOverrideInstallState::ClearLastVersionPatch();
        EXPECT_TRUE(Remaining().empty());
        Populate();
        CheckOverrideInstallState::ClearLastVersionPatch();
        EXPECT_EQ(Remaining().empty(), c.secondClears);
    }
}

TEST_F(ReinstallCheckTest, AFailingDeletionLeavesTheRestDeletedAndTheStampUnsavedSoTheNextStartTriesAgain) {
    AppConst::BuildTimestamp = "B2";
    Saved().set_BuildTimestamp(std::string("B1"));
    // The remover below compares paths as text, without asking the file system, so this one is
    // built from the same patch root that the clearing uses.
    const fs::path stuck = fs::path(patch) / "lua.ab";
    // Fails for one file and really deletes the others. The path is captured by value, so the
    // stored function does not depend on this test's local variable.
    Launch::UpdateHelper::SetFileRemoverForTests([stuck](const fs::path& file, std::error_code& error) {
        if (file == stuck) {
            error = std::make_error_code(std::errc::permission_denied);
            return false;
        }
        return fs::remove(file, error);
    });

    CheckOverrideInstallState::ClearLastVersionPatch();
    // Besides the nested patch file, the configuration file is gone too, so a failure in the first
    // folder does not stop work on the second.
    EXPECT_EQ(Remaining(), std::vector<std::string>{"patch/lua.ab"}) << "the emptying went past the stuck file";
    // B1 still differs from the build's B2, and that difference is what makes the next start clear
    // again.
    EXPECT_EQ(Saved().BuildTimestamp(), "B1");
    EXPECT_THAT(catchLog->Messages(), Contains(std::string(CheckOverrideInstallState::kClearFailedLog)));
    EXPECT_GE(capture.Count(KilnEngine::LogType::Error, "lua.ab"), 1u) << "the stuck file is named in the log";

    // The file can go now: the next start clears it and saves the stamp.
    Launch::UpdateHelper::SetFileRemoverForTests(nullptr);
    CheckOverrideInstallState::ClearLastVersionPatch();
    EXPECT_TRUE(Remaining().empty());
    EXPECT_EQ(Saved().BuildTimestamp(), "B2");
}

} // namespace
} // namespace LaunchTests
