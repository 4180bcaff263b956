/*
 * Tests FileAtomic::WriteAllText on real files in a scratch folder: a write either replaces the
 * whole target or fails with a reason and leaves what was there. The content passes through a temp
 * file beside the target, whose name TempPathFor gives, so several tests put an obstacle at one of
 * these two paths and then look at both. The last test lets several threads write one path at the
 * same time.
 */
#include "kiln/engine/FileAtomic.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace KilnEngine;
using KilnTests::ScratchFolder;
namespace fs = std::filesystem;

namespace {
class FileAtomicTest : public ::testing::Test {
protected:
    ScratchFolder m_Folder{"file-atomic"};

    // Counts what lies directly in the folder, whatever its name, so a stray file shows up even if
    // it is not at TempPathFor.
    size_t FilesInFolder() const {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(m_Folder.Path())) ++n;
        return n;
    }
};
} // namespace

TEST_F(FileAtomicTest, CreatesAndReplacesWithoutLeavingTheTempFile) {
    std::string path = m_Folder.File("prefs.json");
    ASSERT_TRUE(FileAtomic::WriteAllText(path, "first"));
    EXPECT_EQ(ScratchFolder::Read(path), "first");
    // The explicit length of 6 keeps the zero byte; without it the string would end after "sec".
    ASSERT_TRUE(FileAtomic::WriteAllText(path, std::string("sec\0nd", 6)));
    EXPECT_EQ(ScratchFolder::Read(path), std::string("sec\0nd", 6));
    ASSERT_TRUE(FileAtomic::WriteAllText(path, ""));
    EXPECT_EQ(ScratchFolder::Read(path), "");
    EXPECT_FALSE(fs::exists(FileAtomic::TempPathFor(path)));
    EXPECT_EQ(FilesInFolder(), 1u);
    // Owner only: saved data may hold tokens.
    EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(FileAtomicTest, StaleTempFileFromACrashIsOverwritten) {
    std::string path = m_Folder.File("data.bin");
    // The stale file is 4096 bytes long and the new content 2, so old bytes would show up in the
    // target if the temp file were merely written over from its start.
    m_Folder.Write("data.bin.tmp", std::string(4096, 'x'));
    ASSERT_TRUE(FileAtomic::WriteAllText(path, "ok"));
    EXPECT_EQ(ScratchFolder::Read(path), "ok");
    EXPECT_FALSE(fs::exists(FileAtomic::TempPathFor(path)));
}

TEST_F(FileAtomicTest, FolderInTheWayOfTheTempFileKeepsTheOldFile) {
    std::string path = m_Folder.File("prefs.json");
    ASSERT_TRUE(FileAtomic::WriteAllText(path, "old content"));
    // A folder at the temp path cannot be opened as a file for writing, so the write has to fail
    // while the target still holds its old content.
    fs::create_directory(FileAtomic::TempPathFor(path));

    auto result = FileAtomic::WriteAllText(path, "new content");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("prefs.json.tmp"), std::string::npos) << result.error;
    EXPECT_EQ(ScratchFolder::Read(path), "old content");
    EXPECT_TRUE(fs::is_directory(FileAtomic::TempPathFor(path)));
}

TEST_F(FileAtomicTest, FolderAtTheTargetStaysAndNoTempIsLeft) {
    std::string path = m_Folder.File("target");
    // This time the obstacle is the target itself. The file inside proves that the folder was not
    // emptied to make room.
    fs::create_directory(path);
    m_Folder.Write("target/inside.txt", "keep");

    auto result = FileAtomic::WriteAllText(path, "data");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("target"), std::string::npos) << result.error;
    EXPECT_EQ(ScratchFolder::Read(m_Folder.File("target/inside.txt")), "keep");
    EXPECT_FALSE(fs::exists(FileAtomic::TempPathFor(path)));
}

TEST_F(FileAtomicTest, SymlinkAtTheTempNameIsNotFollowed) {
    std::string victim = m_Folder.File("victim.txt");
    m_Folder.Write("victim.txt", "untouched");
    std::string path = m_Folder.File("prefs.json");
    // An ordinary open of the temp name would follow the link and overwrite victim.txt, so the
    // write has to fail instead.
    fs::create_symlink(victim, FileAtomic::TempPathFor(path));

    EXPECT_FALSE(FileAtomic::WriteAllText(path, "payload"));
    EXPECT_EQ(ScratchFolder::Read(victim), "untouched");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileAtomicTest, BadPathsFailWithAReason) {
    // The four paths are empty, in a folder that does not exist, ending in a slash, and holding a
    // zero byte, which would cut the name down to "a" wherever it is passed on as a C string.
    for (const std::string& path : {std::string(), m_Folder.File("missing/folder/file"), m_Folder.File("dir/"),
                                    m_Folder.File(std::string("a\0b", 3))}) {
        auto result = FileAtomic::WriteAllText(path, "x");
        EXPECT_FALSE(result) << path;
        EXPECT_FALSE(result.error.empty()) << path;
    }
    EXPECT_EQ(FilesInFolder(), 0u);
}

TEST(FileAtomicThreaded, ConcurrentWritersOfOnePathLeaveOneWholeContent) {
    ScratchFolder folder("file-atomic-threads");
    const std::string path = folder.File("shared.txt");
    constexpr int kWriters = 8;
    constexpr int kRounds = 20;
    constexpr size_t kSize = 64 * 1024;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            // Writer 0 fills its content with 'a' and writer 7 with 'h', so a file mixed from two
            // writers can be recognised.
            std::string content(kSize, static_cast<char>('a' + w));
            for (int r = 0; r < kRounds; ++r) {
                if (!FileAtomic::WriteAllText(path, content)) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    std::string final = ScratchFolder::Read(path);
    ASSERT_EQ(final.size(), kSize);
    // Which writer comes last is open, so the first character sets the letter that all 65536
    // places must hold. The size assert above makes final[0] valid.
    EXPECT_EQ(final, std::string(kSize, final[0]));
    EXPECT_FALSE(fs::exists(FileAtomic::TempPathFor(path)));
}
