/*
 * Checks file and folder helpers that report failure by a false or empty result plus an error log
 * instead of an exception. The synchronous ones run directly on a scratch folder. The asynchronous
 * ones do their work on the thread pool and queue their callbacks, which run on the main thread
 * when a frame is stepped. The tests therefore go in a fixed order: start the operation, call
 * FinishWorkers to let the pool end, then step a frame and read what a Recorder collected. A
 * missing source is the exception, since it calls back at once without any work.
 */
#include "foundation/saving/FileUtility.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"

#include "kiln/base/ThreadPool.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using KilnEngine::LogType;
using KilnTests::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// Sets up in the constructor and cleans up in the destructor, whose body runs before the members
// go, so the scratch folder still exists while the last workers finish.
class FileUtilityTest : public ::testing::Test {
protected:
    FileUtilityTest() {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
    }
    ~FileUtilityTest() override {
        // The workers end first, because they may still queue callbacks with the DelegateManager
        // that is reset below.
        System::Threading::ThreadPool::ResetDefaultForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        KilnEngine::Application::ResetForTests();
    }

    std::string P(const std::string& relative) const { return m_Folder.File(relative); }

    // Lets every queued worker finish; their callbacks then wait for a drain.
    static void FinishWorkers() { System::Threading::ThreadPool::ResetDefaultForTests(); }

    KilnEngine::FrameDriver m_Frames;
    ScratchFolder m_Folder{"file-utility"};
    KilnEngine::LogCapture m_Log;
};

// The asynchronous operations run on the thread pool.
using FileUtilityAsyncThreaded = FileUtilityTest;

// Records results and progress, and on which thread they came.
struct Recorder {
    std::vector<bool> results;
    std::vector<std::tuple<int, int, std::string>> progress;
    // Or-ed in by each callback, so a single call on a wrong thread stays visible.
    bool offMainThread = false;
    // Taken when the Recorder is built, so it has to be created on the main thread.
    std::thread::id mainThread = std::this_thread::get_id();

    FileUtility::ResultCallback Result() {
        // The callback keeps a pointer to this Recorder, which therefore has to live until the
        // queued calls have run.
        return [this](bool ok) {
            offMainThread |= std::this_thread::get_id() != mainThread;
            results.push_back(ok);
        };
    }
    FileUtility::ProgressCallback Progress() {
        return [this](int done, int total, std::string source) {
            offMainThread |= std::this_thread::get_id() != mainThread;
            progress.emplace_back(done, total, std::move(source));
        };
    }
};

} // namespace

// A pattern has to cover the whole name and is case-sensitive: "*.txt" takes neither "a.txt.bak"
// nor "a.TXT", and "ab" does not take "abc". '?' stands for exactly one character, '*' for none or
// more. "*.*" is special, since it also takes a name without a dot.
TEST(FileUtilityPatternTest, WildcardsMatchWholeNames) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.txt", "*.txt", true},      {"a.txt.bak", "*.txt", false}, {"a.TXT", "*.txt", false},
        {"noext", "*.*", true},        {"noext", "*", true},          {"ab", "a?", true},
        {"a", "a?", false},            {"abcabd", "a*d", true},       {"abcab", "a*b*c*", true},
        {"abc", "abc", true},          {"abc", "ab", false},          {"", "*", true},
        {"x.lua.bytes", "*.lua*", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileUtility::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST_F(FileUtilityTest, CreateDirAndTests) {
    EXPECT_TRUE(FileUtility::CreateDir(P("a/b/c")));
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(FileUtility::CreateDir(P("a/b/c")));
    EXPECT_TRUE(FileUtility::IsDirectoryExists(P("a/b")));
    // A folder is not reported as a file, although the path exists.
    EXPECT_FALSE(FileUtility::IsFileExists(P("a/b")));
    m_Folder.Write("file", "x");
    EXPECT_TRUE(FileUtility::IsFileExists(P("file")));
    // A file stands where a parent folder would be needed, so creation fails and is logged with
    // the path.
    EXPECT_FALSE(FileUtility::CreateDir(P("file/sub")));
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.CreateDir> 创建目录异常:" + P("file/sub") + ", Error:"), 1u);
}

TEST_F(FileUtilityTest, CopyMoveAndDeleteAnswerFalseOnFailure) {
    m_Folder.Write("src.txt", "new");
    m_Folder.Write("dst.txt", "old");

    // A missing source is a plain false.
    EXPECT_FALSE(FileUtility::CopyFile(P("missing"), P("x"), true));
    EXPECT_FALSE(FileUtility::MoveFile(P("missing"), P("x")));
    EXPECT_FALSE(FileUtility::MoveDir(P("missing"), P("x")));
    // The three calls with a missing source must leave the log empty; errors are logged only once
    // there was something to copy or move.
    EXPECT_TRUE(m_Log.Entries().empty());

    // Without overwrite an existing target is a logged error, and its content stays.
    EXPECT_FALSE(FileUtility::CopyFile(P("src.txt"), P("dst.txt"), false));
    EXPECT_EQ(ScratchFolder::Read(P("dst.txt")), "old");
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.CopyFile> 复制文件异常:" + P("src.txt") + " -> " + P("dst.txt")), 1u);
    EXPECT_TRUE(FileUtility::CopyFile(P("src.txt"), P("dst.txt"), true));
    EXPECT_EQ(ScratchFolder::Read(P("dst.txt")), "new");
    // CopyFile does not create the target's missing folders, even with overwrite.
    EXPECT_FALSE(FileUtility::CopyFile(P("src.txt"), P("no/folder/x"), true));

    // MoveFile has no overwrite choice: an existing target makes it fail, and the source stays for
    // the next move.
    EXPECT_FALSE(FileUtility::MoveFile(P("src.txt"), P("dst.txt")));
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.MoveFile> 移动文件异常:"), 1u);
    EXPECT_TRUE(FileUtility::MoveFile(P("src.txt"), P("moved.txt")));
    EXPECT_FALSE(fs::exists(P("src.txt")));
    EXPECT_EQ(ScratchFolder::Read(P("moved.txt")), "new");

    m_Folder.Write("tree/a/b.txt", "b");
    fs::create_directories(P("taken"));
    // The target folder is empty, but its existence alone is enough to refuse the move.
    EXPECT_FALSE(FileUtility::MoveDir(P("tree"), P("taken")));
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.MoveDir> 移动目录异常:"), 1u);
    EXPECT_TRUE(FileUtility::MoveDir(P("tree"), P("tree2")));
    EXPECT_EQ(ScratchFolder::Read(P("tree2/a/b.txt")), "b");

    // A folder that is already gone counts as deleted.
    EXPECT_TRUE(FileUtility::DeleteDir(P("never"), true));
    // Without the recursive flag a folder with content is an error, and the tree stays.
    EXPECT_FALSE(FileUtility::DeleteDir(P("tree2"), false));
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.DeleteDir> 删除目录异常:" + P("tree2")), 1u);
    EXPECT_TRUE(FileUtility::DeleteDir(P("tree2"), true));
    EXPECT_FALSE(fs::exists(P("tree2")));
}

TEST_F(FileUtilityTest, LoadAndListFiles) {
    EXPECT_EQ(FileUtility::LoadFile(P("missing")), std::nullopt);
    m_Folder.Write("d/one.txt", "1");
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    m_Folder.Write("d/two.bin", std::string("\0\x01", 2));
    m_Folder.Write("d/noext", "");
    m_Folder.Write("d/sub/three.txt", "3");
    EXPECT_EQ(FileUtility::LoadFile(P("d/two.bin")), (std::vector<uint8_t>{0, 1}));

    EXPECT_EQ(FileUtility::ListFiles(P("d"), "*.txt", false), (std::vector<std::string>{P("d/one.txt")}));
    EXPECT_EQ(FileUtility::ListFiles(P("d"), "*.txt", true),
              (std::vector<std::string>{P("d/one.txt"), P("d/sub/three.txt")}));
    // Counts one.txt, two.bin and noext: "*.*" includes the name without a dot, while the folder
    // sub is not a file.
    EXPECT_EQ(FileUtility::ListFiles(P("d"), "*.*", false)->size(), 3u);
    // A missing folder gives no list at all, whereas a folder without matches gives an empty one,
    // as the "x*" search below shows.
    EXPECT_EQ(FileUtility::ListFiles(P("missing"), "*", true), std::nullopt);
    // Passing no pattern lists the folders without filtering.
    EXPECT_EQ(FileUtility::ListDirs(P("d"), std::nullopt, true), (std::vector<std::string>{P("d/sub")}));
    EXPECT_EQ(FileUtility::ListDirs(P("d"), std::string("x*"), true), (std::vector<std::string>{}));
    EXPECT_EQ(FileUtility::ListDirs(P("missing"), std::nullopt, true), std::nullopt);
}

TEST_F(FileUtilityTest, CombineInnerPathMakesAUrl) {
    KilnEngine::ApplicationSettings settings;
    settings.streamingAssetsPath = "/pkg/assets";
    KilnEngine::Application::Configure(settings);
    EXPECT_EQ(FileUtility::CombineInnerPath("a/b.ab"), "file:///pkg/assets/a/b.ab");
}

TEST_F(FileUtilityTest, CopyDirSkipsFilesMatchingAPatternAndKeepsTheTree) {
    m_Folder.Write("src/a.lua", "a");
    m_Folder.Write("src/a.lua.meta", "m");
    m_Folder.Write("src/sub/b.txt", "b");
    m_Folder.Write("src/.svn/entries", "s");
    // The patterns are plain text, not wildcards: ".meta" excludes a file by its ending and ".svn"
    // one by the folder it lies in.
    EXPECT_TRUE(FileUtility::CopyDir(P("src"), P("out"), {".meta", ".svn"}, false));
    EXPECT_EQ(ScratchFolder::Read(P("out/a.lua")), "a");
    EXPECT_EQ(ScratchFolder::Read(P("out/sub/b.txt")), "b");
    EXPECT_FALSE(fs::exists(P("out/a.lua.meta")));
    // The folder is not created either, since nothing in it was copied.
    EXPECT_FALSE(fs::exists(P("out/.svn")));

    EXPECT_TRUE(FileUtility::CopyDir(P("src"), P("all"), {}, false));
    EXPECT_TRUE(fs::exists(P("all/.svn/entries")));
    // Unlike deleting, copying a missing folder is a failure.
    EXPECT_FALSE(FileUtility::CopyDir(P("missing"), P("x"), {}, false));
}

TEST_F(FileUtilityTest, CopyDirWithFilterStripsTheSourceFolderOnlyAtTheStart) {
    // The source folder's own text appears again deeper in the tree.
    const std::string src = P("data");
    // The file's path holds the text of src twice, at its start and again below "inner". Removing
    // both would put the copy in the wrong folder; the target must keep the second one. The null
    // filter used below lets each file through.
    m_Folder.Write("data/inner" + src + "/deep.txt", "deep");
    EXPECT_TRUE(FileUtility::CopyDirWithFilter(src, P("out"), nullptr, false));
    EXPECT_EQ(ScratchFolder::Read(P("out/inner" + src + "/deep.txt")), "deep");
}

TEST_F(FileUtilityTest, CopyDirWithFilterGoesOnAfterAFailedFile) {
    m_Folder.Write("src/1.txt", "1");
    m_Folder.Write("src/2.txt", "2");
    m_Folder.Write("src/3.txt", "3");
    // Already present in the target, so copying 2.txt fails as long as overwriting is off.
    m_Folder.Write("out/2.txt", "kept");
    std::vector<std::string> offered;
    // Notes each file it is asked about and turns down 3.txt. Three entries show that the failure
    // on 2.txt did not end the walk.
    auto filter = [&](std::string file) {
        offered.push_back(file);
        return file.find("3.txt") == std::string::npos;
    };
    EXPECT_FALSE(FileUtility::CopyDirWithFilter(P("src"), P("out"), filter, false));
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_EQ(ScratchFolder::Read(P("out/1.txt")), "1");
    EXPECT_EQ(ScratchFolder::Read(P("out/2.txt")), "kept");
    EXPECT_FALSE(fs::exists(P("out/3.txt")));
    // Only 2.txt counts as an error; the file the filter refused is not logged.
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.CopyDirWithFilter> 复制目录异常:"), 1u);
    // With overwriting on, the same call succeeds, so a filtered file does not make the result
    // false.
    EXPECT_TRUE(FileUtility::CopyDirWithFilter(P("src"), P("out"), filter, true));
    EXPECT_EQ(ScratchFolder::Read(P("out/2.txt")), "2");
}

TEST_F(FileUtilityAsyncThreaded, OperationsCallBackOnlyAtADrainOnTheMainThread) {
    m_Folder.Write("f.txt", "f");
    m_Folder.Write("dir/x.txt", "x");
    Recorder copy, move, moveDir;
    FileUtility::CopyFileAsync(P("f.txt"), P("copy.txt"), false, copy.Result());
    // A missing source together with no callback must be accepted quietly.
    FileUtility::MoveFileAsync(P("copy-missing"), P("nowhere"), nullptr);
    FileUtility::MoveDirAsync(P("dir"), P("dir2"), moveDir.Result());
    // copy.txt must exist before the move below is started, because a missing source is refused at
    // the call itself.
    FinishWorkers();
    FileUtility::MoveFileAsync(P("copy.txt"), P("moved.txt"), move.Result());
    FinishWorkers();

    // The work is done, but nothing is called back before the queue drains.
    EXPECT_TRUE(fs::exists(P("moved.txt")));
    EXPECT_TRUE(fs::exists(P("dir2/x.txt")));
    EXPECT_TRUE(copy.results.empty());
    EXPECT_TRUE(move.results.empty());
    EXPECT_TRUE(moveDir.results.empty());

    // The frame drains the queue, and the waiting results arrive here.
    m_Frames.Step();
    EXPECT_EQ(copy.results, (std::vector<bool>{true}));
    EXPECT_EQ(move.results, (std::vector<bool>{true}));
    EXPECT_EQ(moveDir.results, (std::vector<bool>{true}));
    EXPECT_FALSE(copy.offMainThread || move.offMainThread || moveDir.offMainThread);
}

TEST_F(FileUtilityAsyncThreaded, WithAMissingSourceCallsBackFalseAtOnceAndStartsNoWork) {
    Recorder r;
    FileUtility::CopyFileAsync(P("missing"), P("x"), true, r.Result());
    // The answer comes inside the call, before any worker or frame has run.
    EXPECT_EQ(r.results, (std::vector<bool>{false}));
    FileUtility::MoveFileAsync(P("missing"), P("x"), r.Result());
    FileUtility::MoveDirAsync(P("missing"), P("x"), r.Result());
    FileUtility::CopyDirAsync(P("missing"), P("x"), {}, true, r.Progress(), r.Result());
    // Parentheses make four false values; braces would make a list of two.
    EXPECT_EQ(r.results, (std::vector<bool>(4, false)));
    FinishWorkers();
    // Nothing may be queued either, or the next frame would deliver a second answer.
    EXPECT_EQ(DelegateManager::PendingCount(), 0u);
    m_Frames.Step();
    EXPECT_EQ(r.results.size(), 4u) << "called back exactly once each";
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(FileUtilityAsyncThreaded, FailuresLogAndCallBackFalse) {
    m_Folder.Write("a.txt", "a");
    m_Folder.Write("b.txt", "b");
    Recorder copy, move;
    // Both operations aim at the existing b.txt. Neither changes a.txt or b.txt when it fails, so
    // the order in which the workers run does not matter.
    FileUtility::CopyFileAsync(P("a.txt"), P("b.txt"), false, copy.Result());
    FileUtility::MoveFileAsync(P("a.txt"), P("b.txt"), move.Result());
    FinishWorkers();
    m_Frames.Step();
    EXPECT_EQ(copy.results, (std::vector<bool>{false}));
    EXPECT_EQ(move.results, (std::vector<bool>{false}));
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.CopyFileAsync> 复制文件异常:" + P("a.txt") + " -> " + P("b.txt")), 1u);
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.MoveFileAsync> 移动文件异常:"), 1u);
    EXPECT_EQ(ScratchFolder::Read(P("b.txt")), "b");
}

TEST_F(FileUtilityAsyncThreaded, TreeCopyReportsProgressPerFileAndStopsAtTheFirstFailure) {
    m_Folder.Write("src/1.txt", "1");
    m_Folder.Write("src/2.txt", "2");
    m_Folder.Write("src/3.txt", "3");
    Recorder ok;
    FileUtility::CopyDirAsync(P("src"), P("out"), {}, false, ok.Progress(), ok.Result());
    FinishWorkers();
    EXPECT_TRUE(ok.progress.empty());
    m_Frames.Step();
    // One entry per copied file: files done so far, the total and the source path. The total is
    // known before the first file is copied, so it is 3 from the start.
    EXPECT_EQ(ok.progress, (std::vector<std::tuple<int, int, std::string>>{
                               {1, 3, P("src/1.txt")}, {2, 3, P("src/2.txt")}, {3, 3, P("src/3.txt")}}));
    EXPECT_EQ(ok.results, (std::vector<bool>{true}));

    // 2.txt now exists in the target: the copy ends there and 3.txt stays uncopied.
    fs::remove(P("out/1.txt"));
    // Leaves 2.txt as the one obstacle in the target folder.
    fs::remove(P("out/3.txt"));
    Recorder failing;
    FileUtility::CopyDirWithFilterAsync(P("src"), P("out"), nullptr, false, failing.Progress(), failing.Result());
    FinishWorkers();
    m_Frames.Step();
    // Progress is reported after a successful copy, so 2.txt yields no entry. The total stays 3
    // although the copy ends early.
    EXPECT_EQ(failing.progress, (std::vector<std::tuple<int, int, std::string>>{{1, 3, P("src/1.txt")}}));
    EXPECT_EQ(failing.results, (std::vector<bool>{false}));
    // Unlike the synchronous CopyDirWithFilter, which goes on after a failed file, this one ends
    // there.
    EXPECT_FALSE(fs::exists(P("out/3.txt")));
    EXPECT_EQ(m_Log.Count(LogType::Error, "FileUtils.CopyDirWithFilterAsync> 复制目录异常:"), 1u);
    EXPECT_FALSE(ok.offMainThread || failing.offMainThread);
}

TEST_F(FileUtilityAsyncThreaded, AFilterThatThrowsOnTheWorkerEndsInAFalseResult) {
    m_Folder.Write("src/1.txt", "1");
    Recorder r;
    // The exception is thrown on a pool thread, where leaving it uncaught would end the process.
    // It has to turn into a logged error and a false result. No progress callback is given, which
    // is allowed.
    FileUtility::CopyDirWithFilterAsync(
        P("src"), P("out"), [](std::string) -> bool { throw std::runtime_error("filter broke"); }, false, nullptr,
        r.Result());
    FinishWorkers();
    m_Frames.Step();
    EXPECT_EQ(r.results, (std::vector<bool>{false}));
    // The text of the exception must appear in the log, as the callback itself carries no reason.
    EXPECT_EQ(m_Log.Count(LogType::Error, "filter broke"), 1u);
}
