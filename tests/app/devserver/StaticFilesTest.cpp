/*
 * Builds a small folder tree with files, an empty folder and symbolic links, then asks StaticFiles
 * to look up URL paths in it. A lookup ends as Found, NotFound or Refused, and the tests keep the
 * last two apart: a path that names no regular file is missing, while one that leaves the root or
 * is badly formed is refused. The constructor's check of the root and the content types by
 * extension are tested separately.
 */
#include "app/devserver/StaticFiles.h"

#include "kiln/base/Exceptions.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using App::DevServer::StaticFiles;
using Outcome = StaticFiles::Outcome;

namespace {

// Lays the tree out afresh for each test. "root" is what gets served, and outside.txt sits beside
// it as the file that must stay out of reach.
class DevServerStaticFiles : public ::testing::Test {
protected:
    DevServerStaticFiles() {
        folder.Write("root/client/master/Android/default/version.bin", "{}");
        folder.Write("root/a b.txt", "spaced");
        folder.Write("outside.txt", "secret");
        std::filesystem::create_directories(folder.File("root/empty"));
        std::filesystem::create_symlink(folder.File("outside.txt"), folder.File("root/link-out.txt"));
        std::filesystem::create_symlink(folder.File("root/a b.txt"), folder.File("root/link-in.txt"));
        // Points from inside the root to its parent, so /up/outside.txt leaves the root without
        // any ".." and is noticed only once links are resolved.
        std::filesystem::create_directory_symlink(folder.Path(), folder.File("root/up"));
    }
    KilnTests::ScratchFolder folder{"devserver-files"};
};

} // namespace

TEST_F(DevServerStaticFiles, ServesOnlyRegularFilesInsideTheRoot) {
    const StaticFiles files(folder.File("root"));
    // Repeated slashes collapse, but dot segments are refused as such: "/client/.." would still
    // end inside the root. A link is judged by its target, so link-in.txt is found and
    // link-out.txt is refused.
    const std::pair<const char*, Outcome> cases[] = {
        {"/client/master/Android/default/version.bin", Outcome::Found},
        {"//client//master/Android/default/version.bin", Outcome::Found},
        {"/a b.txt", Outcome::Found},
        {"/link-in.txt", Outcome::Found},
        {"/", Outcome::NotFound},
        {"", Outcome::NotFound},
        {"/empty", Outcome::NotFound},
        {"/client", Outcome::NotFound},
        {"/missing.bin", Outcome::NotFound},
        {"/../outside.txt", Outcome::Refused},
        {"/client/../../outside.txt", Outcome::Refused},
        {"/client/./master", Outcome::Refused},
        {"/client/..", Outcome::Refused},
        {"/link-out.txt", Outcome::Refused},
        {"/up/outside.txt", Outcome::Refused},
        {"/a\\b", Outcome::Refused},
    };
    for (const auto& [path, outcome] : cases) {
        EXPECT_EQ(files.Find(path).outcome, outcome) << path;
    }
    const StaticFiles::Lookup found = files.Find("/a b.txt");
    EXPECT_EQ(found.size, 6u);
    // The lookup returns the resolved path, so the expected one is made canonical too; a scratch
    // folder reached through a link would otherwise compare unequal.
    EXPECT_EQ(found.file, std::filesystem::canonical(folder.File("root/a b.txt")));
}

TEST_F(DevServerStaticFiles, ARootThatIsNoFolderIsRefused) {
    EXPECT_THROW(StaticFiles(folder.File("missing")), System::ArgumentException);
    EXPECT_THROW(StaticFiles(folder.File("outside.txt")), System::ArgumentException);
}

TEST(DevServerContentType, ByExtension) {
    EXPECT_EQ(StaticFiles::ContentType("a/b.json"), "application/json");
    EXPECT_EQ(StaticFiles::ContentType("a/b.txt"), "text/plain; charset=utf-8");
    EXPECT_EQ(StaticFiles::ContentType("a/files.bin"), "application/octet-stream");
    EXPECT_EQ(StaticFiles::ContentType("a/lua/main.ab"), "application/octet-stream");
}
