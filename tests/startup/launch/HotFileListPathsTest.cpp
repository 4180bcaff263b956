// Where the names of a downloaded list may lead: the path-safety table, links
// out of the patch folder, and the server and partial-file names built from them.

#include "startup/launch/HotFileListPaths.h"

#include "foundation/config/AppConst.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace {

using Launch::HotFileListPaths;

struct PathCase {
    const char* name;
    std::string path;
    bool safe;
    friend std::ostream& operator<<(std::ostream& out, const PathCase& c) { return out << c.name; }
};

class PathSafety : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathSafety, OnlyPlainRelativePathsPass) {
    const PathCase& c = GetParam();
    // CheckPath returns the reason for refusing a path, and an empty string for one it accepts.
    EXPECT_EQ(HotFileListPaths::CheckPath(c.path).empty(), c.safe) << HotFileListPaths::CheckPath(c.path);
}

// Dots are refused as a whole segment, not inside a name: a..b/c...ab passes, a/.. does not. The
// nul case gives its length, 6, because a plain C string would end after the first letter. In a
// URL, ? and # begin the query and the fragment, and these names go into server paths. too_long is
// one character over the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, PathSafety,
    ::testing::Values(PathCase{"file", "Android.ab", true}, PathCase{"nested", "lua/module/main.ab", true},
                      PathCase{"dots_inside_a_name", "a..b/c...ab", true}, PathCase{"spaces", "a b/c d.ab", true},
                      PathCase{"utf8", "\xe5\x9b\xbe/\xe7\x89\x87.ab", true}, PathCase{"empty", "", false},
                      PathCase{"absolute", "/etc/passwd", false}, PathCase{"parent", "../x.ab", false},
                      PathCase{"parent_inside", "a/../b.ab", false}, PathCase{"parent_at_end", "a/..", false},
                      PathCase{"current", "./a.ab", false}, PathCase{"empty_segment", "a//b.ab", false},
                      PathCase{"trailing_slash", "lua/", false}, PathCase{"backslash_parent", "..\\x.ab", false},
                      PathCase{"drive", "C:x.ab", false}, PathCase{"unc", "\\\\server\\x", false},
                      PathCase{"nul", std::string("a\0b.ab", 6), false}, PathCase{"newline", "a\nb.ab", false},
                      PathCase{"query", "a.ab?x=1", false}, PathCase{"fragment", "a.ab#x", false},
                      PathCase{"too_long", std::string(HotFileListPaths::kMaxPathLength + 1, 'a'), false}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// A version becomes one folder name, so dots within it are fine, as in 1.2.3, but . and .. alone
// are not, nor is a separator.
TEST(HotFileListPathsTest, VersionsNameOneFolder) {
    for (const char* good : {"0", "17", "1.2.3", "v2-beta"}) EXPECT_EQ(HotFileListPaths::CheckVersion(good), "") << good;
    for (const char* bad : {"", ".", "..", "1/2", "..\\x", "7?x", "a:b"})
        EXPECT_NE(HotFileListPaths::CheckVersion(bad), "") << bad;
}

// Process-wide settings are reset on both sides of each test. The patch folder is created up front
// because the tests put links in it.
class HotFileListPathsFolderTest : public ::testing::Test {
protected:
    HotFileListPathsFolderTest() {
        AppConst::ResetForTests();
        KilnEngine::Application::ResetForTests();
        std::filesystem::create_directories(patch);
    }
    ~HotFileListPathsFolderTest() override {
        AppConst::ResetForTests();
        KilnEngine::Application::ResetForTests();
    }

    KilnTests::ScratchFolder scratch{"hot-paths"};
    std::string patch = scratch.File("patch");
};

TEST_F(HotFileListPathsFolderTest, ResolvesInsideAndRefusesALinkThatLeadsOut) {
    EXPECT_EQ(HotFileListPaths::ResolveInside(patch, "lua/main.ab"), patch + "/lua/main.ab")
        << "folders that don't exist yet are fine";
    std::string why;
    EXPECT_FALSE(HotFileListPaths::ResolveInside(patch, "../x.ab", &why));
    EXPECT_NE(why.find(".."), std::string::npos) << why;
    // With no root there is no folder to stay inside, so even a plain name is refused.
    EXPECT_FALSE(HotFileListPaths::ResolveInside("", "x.ab", &why));

    // A link inside the patch folder to a folder elsewhere.
    std::filesystem::create_directories(scratch.File("elsewhere"));
    // The same lua/main.ab was accepted at the top of the test, before this link existed, so the
    // answer depends on what is on disk and not just on the text of the path.
    std::filesystem::create_directory_symlink(scratch.File("elsewhere"), patch + "/lua");
    EXPECT_FALSE(HotFileListPaths::ResolveInside(patch, "lua/main.ab", &why));
    EXPECT_NE(why.find("outside"), std::string::npos) << why;
    // A link that stays inside is followed.
    std::filesystem::create_directories(patch + "/real");
    // alias/x.ab leads to real/x.ab, still below the patch folder: what counts is where a link
    // ends, not that there is one.
    std::filesystem::create_directory_symlink(patch + "/real", patch + "/alias");
    EXPECT_TRUE(HotFileListPaths::ResolveInside(patch, "alias/x.ab"));
    // A patch folder reached through a link is still its own inside.
    std::filesystem::create_directory_symlink(patch, scratch.File("patch-link"));
    // The root's own link has to be resolved too. Comparing the real target with the unresolved
    // patch-link path would put real/x.ab outside.
    EXPECT_TRUE(HotFileListPaths::ResolveInside(scratch.File("patch-link"), "real/x.ab"));
}

TEST_F(HotFileListPathsFolderTest, TheServerPathUsesTheFilesOwnVersionFolder) {
    KilnEngine::ApplicationSettings settings;
    // Gives the Android segment of the expected path, as Branch gives release; the fixture sets
    // neither.
    settings.platform = KilnEngine::RuntimePlatform::Android;
    KilnEngine::Application::Configure(settings);
    AppConst::Branch = "release";
    // The file's version, 7, follows the application version 1.2.3, so a file left unchanged by
    // later hot versions is still fetched from the folder of the version that listed it.
    EXPECT_EQ(HotFileListPaths::RemoteFilePath("1.2.3", "7", "lua/main.ab"),
              "client/release/Android/default/1.2.3/7/lua/main.ab");
    // Bad names throw here, where CheckPath and CheckVersion return a reason. Each call spoils one
    // argument: file version, path, application version.
    EXPECT_THROW(HotFileListPaths::RemoteFilePath("1.2.3", "..", "x.ab"), System::ArgumentException);
    EXPECT_THROW(HotFileListPaths::RemoteFilePath("1.2.3", "7", "../x.ab"), System::ArgumentException);
    EXPECT_THROW(HotFileListPaths::RemoteFilePath("a/b", "7", "x.ab"), System::ArgumentException);
    // Both versions are in the name, so partial downloads of main.ab from versions 7 and 8 go to
    // different files.
    EXPECT_EQ(HotFileListPaths::PartialFileName("1.2.3", "7", "main.ab"), "1.2.3.7.main.ab");
}

} // namespace
