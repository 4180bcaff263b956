// Crash safety: a child process runs a batch and is killed at random
// points; after every kill each target holds its old content or its new
// content, never a mix, and a clean run afterwards ends with every file's
// MD5 right. The child is this test program itself, started with a filter
// that runs only the disabled child test below.

#include "DownloadTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ. SpawnChild copies the list so the child keeps
// the parent's environment and gains two entries of its own.
extern char** environ;

namespace DownloadTests {
namespace {

namespace fs = std::filesystem;
using Networking::DownloadFile;
using Networking::ZUZUvezeverev;

constexpr const char* kChildBaseEnv = "KILN_DOWNLOAD_CHILD_BASE";
constexpr const char* kChildDirEnv = "KILN_DOWNLOAD_CHILD_DIR";
constexpr const char* kManifestName = "manifest.txt";
// Must spell the suite and test name of the child test exactly, the DISABLED_ prefix included.
// With a filter that matches nothing the child exits at once, no round gets to kill it and the
// check on killed fails.
constexpr const char* kChildTest = "ZUZUvezeverevKillChild.DISABLED_RunBatch";
// Bounds only the wait for a child's first request. Once it has passed, the random delay starts
// anyway.
constexpr auto kChildStartTimeout = std::chrono::seconds(60);

struct Entry {
    std::string name;
    int64_t size = 0;
    std::string md5;
};

// Reads one file per line as name, size and MD5 split by whitespace, so names must not contain
// spaces. A line with a missing or unreadable field is dropped, and a manifest that cannot be
// opened gives an empty list.
std::vector<Entry> ReadManifest(const std::string& dir) {
    std::vector<Entry> entries;
    std::ifstream in(dir + "/" + kManifestName);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry entry;
        if (fields >> entry.name >> entry.size >> entry.md5) entries.push_back(entry);
    }
    return entries;
}

// The child and the final clean run both build their batch here, so they agree on the paths and
// the clean run finds the partial files the killed children left. For f3.ab the URL part is
// files/f3.ab, the target patch/f3.ab and the partial file patch/v2.f3.ab.
std::vector<std::shared_ptr<DownloadFile>> BatchOf(const std::string& dir, const std::vector<Entry>& entries) {
    std::vector<std::shared_ptr<DownloadFile>> batch;
    for (const Entry& entry : entries) {
        batch.push_back(std::make_shared<DownloadFile>("files/" + entry.name, dir + "/patch/" + entry.name,
                                                       dir + "/patch/v2." + entry.name, entry.size, entry.md5));
    }
    return batch;
}

// The child's side: one batch against the parent's server; exits when done.
TEST(ZUZUvezeverevKillChild, DISABLED_RunBatch) {
    const char* base = std::getenv(kChildBaseEnv);
    const char* dir = std::getenv(kChildDirEnv);
    // Someone may run the disabled tests by hand. Without both variables there is no server to ask
    // and no folder to write to.
    if (!base || !dir) GTEST_SKIP() << "only run as the child of the kill test";
    ResetDownloadStatics();
    ManagerBuilder::Get<DelegateManager>();
    {
        // The inner block destroys the downloader first and the frame driver second, both before
        // the static state is reset below.
        KilnEngine::FrameDriver frames(0.02f);
        ZUZUvezeverev downloader;
        bool done = false;
        bool ok = false;
        downloader.DownloadProgressChanged += [](ZUZUvezeverev*, const Networking::DownloadProgressChangedEventArgs&) {};
        downloader.DownloadCompleted += [&](ZUZUvezeverev*, const Networking::DownloadCompletedEventArgs& e) {
            done = true;
            ok = e.OK();
        };
        downloader.Download({base}, {}, BatchOf(dir, ReadManifest(dir)), 5000, 10000, 3600 * 1000);
        // Ends the child by itself if the batch never completes, so a child whose parent is gone
        // does not run forever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            frames.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(ok);
    }
    System::Net::HttpClient::ResetForTests();
    ResetDownloadStatics();
}

class ZUZUvezeverevKillThreaded : public DownloadFixture {
protected:
    static constexpr int kFiles = 24;
    static constexpr int kKills = 6;

    // Sets up the state that all rounds share: the slowed server, the manifest and the old
    // targets. Nothing is restored between rounds, so each child goes on from what the one before
    // it left.
    ZUZUvezeverevKillThreaded() {
        // Slow enough that a kill lands in the middle of the batch.
        server.SetFallback([this](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& response) {
            files.Serve(request, response);
            response.chunked = true;
            response.chunkSize = 8192;
            response.chunkDelayMs = 1;
        });
        server.Start();
        // The stream is closed when the constructor returns, which flushes the manifest before any
        // child can read it.
        std::ofstream manifest(folder.File(kManifestName));
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "f" + std::to_string(i) + ".ab";
            const size_t size = 20000 + static_cast<size_t>(i) * 17000;
            newContent.push_back(MakeContent(size, 500 + i));
            // Files with an even index start with old content of half the new length, the others
            // with no target at all. f2.ab has 54000 new bytes and 27000 old ones; f3.ab has 71000
            // new bytes and an empty string here, which stands for "no old file".
            oldContent.push_back(i % 2 == 0 ? MakeContent(size / 2, 900 + i) : std::string());
            files.Put("/files/" + name, newContent.back());
            if (!oldContent.back().empty()) folder.Write("patch/" + name, oldContent.back());
            manifest << name << ' ' << size << ' ' << Md5Of(newContent.back()) << '\n';
            names.push_back(name);
        }
    }

    // Returns the child's process id, or -1 if it could not be started. The caller has to reap the
    // child with waitpid.
    pid_t SpawnChild() const {
        const std::string filter = std::string("--gtest_filter=") + kChildTest;
        std::vector<std::string> args = {"/proc/self/exe", filter, "--gtest_also_run_disabled_tests"};
        // Holds pointers into the strings of args, which must not be changed or destroyed before
        // the spawn. The null pointer at the end marks the end of the list for exec; envp below
        // works the same way.
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The two own entries come before the inherited ones, so getenv in the child finds them
        // first even if the parent already has variables of these names.
        std::vector<std::string> env = {std::string(kChildBaseEnv) + "=" + server.BaseUrl(),
                                        std::string(kChildDirEnv) + "=" + folder.Path()};
        for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        // Keeps the child's test report out of the parent's output.
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        // posix_spawn returns an error number instead of setting errno, and child means nothing
        // after a failure.
        const int failed = posix_spawn(&child, "/proc/self/exe", &quiet, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&quiet);
        return failed == 0 ? child : -1;
    }

    // Each target is missing (never had content), its old content or its new one.
    void ExpectEveryTargetWhole(int round) const {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string path = folder.File("patch/" + names[i]);
            SCOPED_TRACE("round " + std::to_string(round) + ", " + names[i]);
            // A missing target is right only where there was no old file. This catches a
            // replacement that deletes the old file before the new one is in place.
            if (!fs::exists(path)) {
                EXPECT_TRUE(oldContent[i].empty());
                continue;
            }
            const std::string md5 = Md5Of(KilnTests::ScratchFolder::Read(path));
            // The test for empty old content matters: without it an empty target would match the
            // MD5 of the empty string and pass for a file that never had old content.
            EXPECT_TRUE(md5 == Md5Of(newContent[i]) || (!oldContent[i].empty() && md5 == Md5Of(oldContent[i])));
            const std::string partial = folder.File("patch/v2." + names[i]);
            // A partial file may stop at any length up to the full size. A longer one would mean
            // that bytes were appended twice.
            if (fs::exists(partial)) {
                EXPECT_LE(fs::file_size(partial), newContent[i].size());
            }
        }
    }

    // These three lists run in parallel: index i is the same file in each.
    std::vector<std::string> names;
    std::vector<std::string> newContent;
    std::vector<std::string> oldContent;
};

TEST_F(ZUZUvezeverevKillThreaded, KilledAtRandomPointsThenACleanRunEndsWithEveryFileRight) {
    // The fixed seed repeats the same delays in each run, though where in the batch a kill lands
    // still depends on timing.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMs(20, 600);
    int killed = 0;
    for (int round = 0; round < kKills; ++round) {
        // The server's count runs on over all rounds, so it has to be taken before the child
        // starts.
        const size_t requestsBefore = server.RequestCount();
        const pid_t child = SpawnChild();
        ASSERT_GT(child, 0);
        int status = 0;
        pid_t ended = 0;
        // The random point counts from the child's first request: starting a
        // process (slow under the sanitizers or a loaded machine) is no part
        // of the batch.
        const auto startDeadline = std::chrono::steady_clock::now() + kChildStartTimeout;
        // waitpid with WNOHANG gives 0 while the child runs and its id once it has ended. The loop
        // stops at the first request, at the time-out or when the child is gone; in the last case
        // ended is no longer 0 and the next loop is skipped.
        while (server.RequestCount() == requestsBefore && std::chrono::steady_clock::now() < startDeadline &&
               (ended = ::waitpid(child, &status, WNOHANG)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(random));
        while (ended == 0 && std::chrono::steady_clock::now() < deadline &&
               (ended = ::waitpid(child, &status, WNOHANG)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Only a child not yet reaped may be killed, as the system can give a reaped id to another
        // process. The blocking waitpid then makes sure the child is gone before its files are
        // checked.
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ++killed;
        }
        ExpectEveryTargetWhole(round);
    }
    // If every child had finished before its kill, the rounds would have shown nothing about
    // crashes.
    EXPECT_GT(killed, 0);
    // The children got somewhere before they died: partial files or new targets.
    size_t progressed = 0;
    // Counts files with a partial file left or a target that already holds the new content.
    // Targets with old content do not count.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string target = folder.File("patch/" + names[i]);
        if (fs::exists(folder.File("patch/v2." + names[i])) ||
            (fs::exists(target) && Md5Of(KilnTests::ScratchFolder::Read(target)) == Md5Of(newContent[i])))
            ++progressed;
    }
    EXPECT_GT(progressed, 0u);

    // The clean run resumes what the killed ones left.
    ZUZUvezeverev downloader;
    Watch(downloader);
    const size_t before = server.RequestCount();
    downloader.Download({server.BaseUrl()}, {}, BatchOf(folder.Path(), ReadManifest(folder.Path())), kRequestMillis,
                        kReadWriteMillis, kQuietNoSpeedMillis);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(completions[0].OK()) << completions[0].Error();
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Md5Of(KilnTests::ScratchFolder::Read(folder.File("patch/" + names[i]))), Md5Of(newContent[i]))
            << names[i];
    // At most one request for each of the 24 files: a retry would go over the limit, while a file
    // already complete on disk may need none.
    EXPECT_LE(server.RequestCount() - before, static_cast<size_t>(kFiles));
}

} // namespace
} // namespace DownloadTests
