// Comparing a new list with the saved one on a temp patch folder: what is
// fetched (from where, into which partial file, with which MD5) and what is
// deleted.

#include "startup/launch/HotFileListDiff.h"
#include "startup/launch/HotFileListParser.h"

#include "startup/launch/HotFileTestSupport.h"

#include "foundation/config/AppConst.h"
#include "kiln/engine/Application.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using HotFileTests::Line;
using Launch::HotFileList;
using Launch::HotFileListDiff;

// A text that doesn't parse fails the test here without stopping it: the parser's reason is
// recorded and the caller goes on with an empty list.
HotFileList ListOf(const std::string& text) {
    std::string why;
    std::optional<HotFileList> list = Launch::HotFileListParser::TryParse(text, &why);
    EXPECT_TRUE(list) << why;
    return list.value_or(HotFileList());
}

// AppConst and Application hold process-wide state, so both are reset before and after each test.
// The platform is set to Android because it is one segment of the server paths checked below.
class HotFileListDiffTest : public ::testing::Test {
protected:
    HotFileListDiffTest() {
        AppConst::ResetForTests();
        KilnEngine::Application::ResetForTests();
        KilnEngine::ApplicationSettings settings;
        settings.platform = KilnEngine::RuntimePlatform::Android;
        KilnEngine::Application::Configure(settings);
    }
    ~HotFileListDiffTest() override {
        AppConst::ResetForTests();
        KilnEngine::Application::ResetForTests();
    }

    void Put(const std::string& path, const std::string& content) { scratch.Write("patch/" + path, content); }
    // symlink_status looks at the link itself, not at its target, so a link counts as present even
    // if what it points to is gone.
    bool Has(const std::string& path) const { return fs::exists(fs::symlink_status(patch + "/" + path)); }

    KilnTests::ScratchFolder scratch{"hot-diff"};
    std::string patch = scratch.File("patch");
};

TEST_F(HotFileListDiffTest, FetchesWhatChangedFromItsOwnVersionAndDeletesWhatLeft) {
    Put("same.ab", "same");
    Put("old.ab", "old");
    Put("gone/left.ab", "left");
    Put("unlisted.ab", "never listed");
    // Each entry is one case. md5.ab goes from "a" to "b", one byte both times, so the MD5 alone
    // gives it away; size.ab grows from 3 to 4 bytes; missing.ab is the same in both lists but is
    // never written to disk; gone/left.ab has no line in the new list.
    const HotFileList local = ListOf(Line("3", "same.ab", "same") + Line("3", "old.ab", "old") +
                                     Line("4", "gone/left.ab", "left") + Line("4", "md5.ab", "a") +
                                     Line("4", "size.ab", "abc") + Line("4", "missing.ab", "m"));
    // old.ab changed in version 6; md5.ab and size.ab kept their version but not their content.
    const HotFileList remote = ListOf(Line("3", "same.ab", "same") + Line("6", "old.ab", "new") +
                                      Line("4", "md5.ab", "b") + Line("4", "size.ab", "abcd") +
                                      Line("4", "missing.ab", "m") + Line("7", "lua/new.ab", "brand new"));

    const HotFileListDiff::Result diff = HotFileListDiff::Compare(remote, local, patch, "1.2.3");
    ASSERT_TRUE(diff.ok()) << diff.error;
    std::map<std::string, std::shared_ptr<Networking::DownloadFile>> byTarget;
    for (const auto& file : diff.downloads) byTarget[file->FilePath] = file;
    // An ASSERT, since the next line indexes the vector. The four are old.ab, md5.ab, size.ab and
    // lua/new.ab.
    ASSERT_EQ(diff.downloads.size(), 4u) << "the same version, MD5 and size is left alone, even when missing on disk";
    EXPECT_EQ(diff.downloads[0]->FilePath, patch + "/old.ab") << "in list order";

    // The server folder is the file's own version, 6, below application version 1.2.3. The partial
    // file lies in the target's folder and puts both versions before the base name, so lua/new.ab
    // is fetched into lua/1.2.3.7.new.ab.
    const auto& old = byTarget.at(patch + "/old.ab");
    EXPECT_EQ(old->DownloadPath, "client/test/Android/default/1.2.3/6/old.ab");
    EXPECT_EQ(old->TempFilePath, patch + "/1.2.3.6.old.ab");
    EXPECT_EQ(old->FileBytes, 3);
    EXPECT_EQ(old->Md5, HotFileTests::Md5Of("new")) << "the downloader checks it before the move";
    const auto& added = byTarget.at(patch + "/lua/new.ab");
    EXPECT_EQ(added->DownloadPath, "client/test/Android/default/1.2.3/7/lua/new.ab");
    EXPECT_EQ(added->TempFilePath, patch + "/lua/1.2.3.7.new.ab");
    EXPECT_TRUE(byTarget.count(patch + "/md5.ab"));
    EXPECT_TRUE(byTarget.count(patch + "/size.ab"));
    // Departed means in the saved list but not in the new one. unlisted.ab is on disk but in
    // neither list, so it stays.
    EXPECT_EQ(diff.departed, std::vector<std::string>{"gone/left.ab"});

    std::vector<std::string> reports;
    EXPECT_EQ(HotFileListDiff::DeleteDeparted(diff.departed, patch, [&](const std::string& r) { reports.push_back(r); }), 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(Has("gone/left.ab"));
    EXPECT_TRUE(Has("same.ab"));
    EXPECT_TRUE(Has("old.ab")) << "a changed file stays until its new copy is verified";
    EXPECT_TRUE(Has("unlisted.ab"));
}

TEST_F(HotFileListDiffTest, AnEmptySavedListFetchesEverythingAndDeletesNothing) {
    // a.ab is on disk with the listed content and is still fetched: the comparison goes by the
    // saved list, not by the folder.
    Put("a.ab", "a");
    const HotFileList remote = ListOf(Line("1", "a.ab", "a") + Line("1", "b.ab", "b"));
    const HotFileListDiff::Result diff = HotFileListDiff::Compare(remote, HotFileList(), patch, "1.2.3");
    ASSERT_TRUE(diff.ok());
    EXPECT_EQ(diff.downloads.size(), 2u);
    EXPECT_TRUE(diff.departed.empty());
}

TEST_F(HotFileListDiffTest, DeletionNeverLeavesThePatchFolderAndReportsWhatItCantDelete) {
    scratch.Write("outside/victim.ab", "keep me");
    fs::create_directories(patch);
    fs::create_directory_symlink(scratch.File("outside"), patch + "/linked");
    Put("folder.ab/inner", "x");
    fs::create_symlink(scratch.File("outside/victim.ab"), patch + "/file-link.ab");

    std::vector<std::string> reports;
    // Traced in order: linked/victim.ab leads out through the folder link and is reported;
    // folder.ab is a folder with a file in it and is reported; file-link.ab is removed as a link
    // while its target stays; absent.ab is already gone, so it is neither counted nor reported.
    // That gives 1 deletion and 2 reports.
    const int deleted = HotFileListDiff::DeleteDeparted({"linked/victim.ab", "folder.ab", "file-link.ab", "absent.ab"},
                                                        patch, [&](const std::string& r) { reports.push_back(r); });
    EXPECT_EQ(deleted, 1) << "only the link itself";
    EXPECT_TRUE(fs::exists(scratch.File("outside/victim.ab")));
    EXPECT_FALSE(Has("file-link.ab"));
    EXPECT_TRUE(Has("folder.ab/inner"));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("outside"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("folder"), std::string::npos) << reports[1];
}

TEST_F(HotFileListDiffTest, AnEntryThatCantBePlacedInsideRefusesTheWholeDiff) {
    fs::create_directories(scratch.File("outside"));
    fs::create_directories(patch);
    fs::create_directory_symlink(scratch.File("outside"), patch + "/lua");
    // In the saved list but not in the new one, so it would be departed if the diff were accepted.
    Put("left.ab", "x");
    const HotFileList local = ListOf(Line("1", "left.ab", "x"));
    // ok.ab comes first and could be placed without trouble. The downloads must still come back
    // empty, so one bad entry also discards what was gathered before it.
    const HotFileList remote = ListOf(Line("2", "ok.ab", "a") + Line("2", "lua/evil.ab", "b"));
    const HotFileListDiff::Result diff = HotFileListDiff::Compare(remote, local, patch, "1.2.3");
    EXPECT_FALSE(diff.ok());
    EXPECT_TRUE(diff.downloads.empty());
    EXPECT_TRUE(diff.departed.empty()) << "nothing is deleted for a list that is refused";

    // A CDN version that can't name a folder is refused the same way.
    EXPECT_FALSE(HotFileListDiff::Compare(ListOf(Line("2", "ok.ab", "a")), local, patch, "1/2").ok());
}

} // namespace
