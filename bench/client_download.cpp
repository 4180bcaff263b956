// The hot-update downloader on a real batch: 2 000 files of 4-256 KiB and
// one of 200 MiB, made in a temp folder at start and served from loopback
// (the tests' loopback server, reading each answer from disk, with ranges
// and keep-alive), fetched by ZUZUvezeverev with its 4 workers, each file
// hashed (MD5) as it arrives and checked before anything is moved. Goal:
// the downloader at least as fast as its peers, which run as child
// processes in the same run on the same list:
// - `curl --parallel` (at most 4, and 16, transfers at once) writing the
//   files, followed by their MD5 check with `md5sum -c` in 4 processes at
//   once, so the peer does the project's work (it writes the files in
//   place, where the project writes "<file>.part" and renames);
// - `aria2c -j4` and `-j16` with the options that fit many small files (no
//   file allocation, no control-file saves, quiet console) and each entry's
//   md5 checksum, which aria2c verifies. aria2c syncs every file to disk and
//   the project does not, so the fair figure is curl's.
// Frames are stepped back to back with real-time deltas, so the numbers
// show the downloader's own cost, not a frame rate.

#include "client/download/ZUZUvezeverev.h"
#include "client/networking/HttpHelper.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"

#include "kiln/base/Hash.h"
#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include "tests/support/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kSmallFiles = 2000;
constexpr size_t kSmallMin = 4 * 1024;
constexpr size_t kSmallMax = 256 * 1024;
constexpr size_t kBigBytes = size_t{200} * 1024 * 1024;
constexpr int kMd5Processes = 4;
constexpr int kIterations = 3;
constexpr int32_t kRequestTimeoutMillis = 10000;
constexpr int32_t kReadWriteTimeoutMillis = 20000;
constexpr int32_t kNoSpeedTimeoutMillis = 60000;
constexpr size_t kWriteChunk = 1024 * 1024;

struct ServedFile {
    std::string path; // below the served root, e.g. "files/17.bin"
    int64_t size = 0;
    std::string md5;
};

// Deterministic bytes that do not compress (xorshift), written in chunks.
ServedFile MakeFile(const fs::path& root, const std::string& path, size_t size, uint64_t seed) {
    fs::create_directories((root / path).parent_path());
    std::ofstream out(root / path, std::ios::binary | std::ios::trunc);
    System::Security::IncrementalHash md5(System::Security::HashAlgorithmName::MD5);
    std::vector<uint8_t> chunk;
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t left = size; left > 0;) {
        const size_t n = std::min(left, kWriteChunk);
        chunk.resize(n);
        for (size_t i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            chunk[i] = static_cast<uint8_t>(x >> 24);
        }
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(n));
        md5.AppendData(System::Security::Hash::ByteSpan(chunk.data(), n));
        left -= n;
    }
    return {path, static_cast<int64_t>(size), System::Security::Hash::ToHexLower(md5.GetHashAndReset())};
}

// The files, the server and the scratch folders for the whole run.
class Corpus {
public:
    static Corpus& Get() {
        static Corpus s_Corpus;
        return s_Corpus;
    }

    const std::vector<ServedFile>& Files() const { return m_Files; }
    int64_t TotalBytes() const { return m_TotalBytes; }
    std::string BaseUrl() const { return m_Server.BaseUrl(); }
    fs::path Scratch(const std::string& name) const { return m_Root / name; }

    ~Corpus() {
        m_Server.Stop();
        std::error_code ignored;
        fs::remove_all(m_Root, ignored);
    }

private:
    Corpus() {
        const char* base = std::getenv("KILN_BENCH_TMP");
        m_Root = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                 ("client_download_" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        const fs::path served = m_Root / "served";
        uint64_t random = 42;
        for (int i = 0; i < kSmallFiles; ++i) {
            random = random * 6364136223846793005ull + 1442695040888963407ull;
            const size_t size = kSmallMin + static_cast<size_t>((random >> 33) % (kSmallMax - kSmallMin + 1));
            m_Files.push_back(MakeFile(served, "files/" + std::to_string(i) + ".bin", size, static_cast<uint64_t>(i) + 1));
        }
        m_Files.push_back(MakeFile(served, "files/big.bin", kBigBytes, 7777));
        for (const ServedFile& file : m_Files) m_TotalBytes += file.size;

        m_Server.SetFallback([served](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& response) {
            Serve(served, request, response);
        });
        m_Server.Start();
    }

    // The file below `root`, or its part from "Range: bytes=N-", read from disk.
    static void Serve(const fs::path& root, const KilnTests::HttpRequest& request, KilnTests::HttpResponse& response) {
        const fs::path path = root / request.path.substr(1);
        std::error_code error;
        const auto size = static_cast<int64_t>(fs::file_size(path, error));
        if (error || request.path.find("..") != std::string::npos) {
            response.status = 404;
            return;
        }
        int64_t from = 0;
        const std::string range = request.Header("Range");
        if (range.rfind("bytes=", 0) == 0) from = std::atoll(range.c_str() + 6);
        if (from < 0 || from >= size) from = 0;
        std::ifstream in(path, std::ios::binary);
        in.seekg(from);
        response.body.resize(static_cast<size_t>(size - from));
        in.read(response.body.data(), static_cast<std::streamsize>(response.body.size()));
        response.SetHeader("Accept-Ranges", "bytes");
        response.SetHeader("Content-Type", "application/octet-stream");
        if (from > 0) {
            response.status = 206;
            response.SetHeader("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) +
                                                    "/" + std::to_string(size));
        }
    }

    fs::path m_Root;
    std::vector<ServedFile> m_Files;
    int64_t m_TotalBytes = 0;
    KilnTests::LoopbackHttpServer m_Server;
};

void SetCounters(benchmark::State& state) {
    const Corpus& corpus = Corpus::Get();
    state.counters["files"] = static_cast<double>(corpus.Files().size());
    state.counters["MiB"] = static_cast<double>(corpus.TotalBytes()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * corpus.TotalBytes());
}

void BM_ZUZUvezeverev(benchmark::State& state) {
    Corpus& corpus = Corpus::Get();
    KilnEngine::Debug::SetConsoleOutput(false);
    ManagerBuilder::ResetForTests();
    DelegateManager::ResetForTests();
    Networking::HttpHelper::ResetForTests();
    const fs::path target = corpus.Scratch("ours");
    int64_t failures = 0;
    {
        KilnEngine::FrameDriver frames;
        for (auto _ : state) {
            state.PauseTiming();
            fs::remove_all(target);
            std::vector<std::shared_ptr<Networking::DownloadFile>> batch;
            batch.reserve(corpus.Files().size());
            for (const ServedFile& file : corpus.Files()) {
                const std::string path = (target / file.path).string();
                batch.push_back(
                    std::make_shared<Networking::DownloadFile>(file.path, path, path + ".part", file.size, file.md5));
            }
            Networking::ZUZUvezeverev downloader;
            bool done = false;
            downloader.DownloadProgressChanged +=
                [](Networking::ZUZUvezeverev*, const Networking::DownloadProgressChangedEventArgs&) {};
            downloader.DownloadCompleted += [&](Networking::ZUZUvezeverev*,
                                                const Networking::DownloadCompletedEventArgs& e) {
                done = true;
                if (!e.OK()) ++failures;
            };
            state.ResumeTiming();

            downloader.Download({corpus.BaseUrl()}, {}, batch, kRequestTimeoutMillis, kReadWriteTimeoutMillis,
                                kNoSpeedTimeoutMillis);
            auto last = std::chrono::steady_clock::now();
            while (!done) {
                const auto now = std::chrono::steady_clock::now();
                frames.StepBy(std::chrono::duration<float>(now - last).count());
                last = now;
            }
        }
    }
    fs::remove_all(target);
    System::Net::HttpClient::ResetForTests();
    Networking::HttpHelper::ResetForTests();
    ManagerBuilder::ResetForTests();
    DelegateManager::ResetForTests();
    if (failures > 0) state.SkipWithError("a batch failed");
    SetCounters(state);
    state.counters["workers"] = Networking::ZUZUvezeverev::TASK_MAX_COUNT;
}

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Spawned children with their output to /dev/null.
class Children {
public:
    Children() {
        posix_spawn_file_actions_init(&m_Quiet);
        posix_spawn_file_actions_addopen(&m_Quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&m_Quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ~Children() {
        Wait();
        posix_spawn_file_actions_destroy(&m_Quiet);
    }
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    bool Start(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawnp(&child, argv[0], &m_Quiet, nullptr, argv.data(), environ) != 0) return false;
        m_Running.push_back(child);
        return true;
    }
    // Waits for every child; true when all exited with 0.
    bool Wait() {
        bool ok = true;
        for (pid_t child : m_Running) {
            int status = 0;
            ::waitpid(child, &status, 0);
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        m_Running.clear();
        return ok;
    }

private:
    posix_spawn_file_actions_t m_Quiet;
    std::vector<pid_t> m_Running;
};

// Runs `fetch` (the peer, returning false when it failed) once per
// iteration into an empty `target`, timed by hand.
template <class Fetch>
void RunPeer(benchmark::State& state, const fs::path& target, Fetch fetch) {
    for (auto _ : state) {
        fs::remove_all(target);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = fetch();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok) {
            state.SkipWithError("the peer failed");
            break;
        }
    }
    fs::remove_all(target);
    SetCounters(state);
}

void BM_CurlParallelAndMd5(benchmark::State& state) {
    if (!OnPath("curl") || !OnPath("md5sum")) {
        state.SkipWithError("curl or md5sum is not on PATH: its half of the comparison is skipped");
        return;
    }
    Corpus& corpus = Corpus::Get();
    const int parallel = static_cast<int>(state.range(0));
    const fs::path target = corpus.Scratch("curl");
    const fs::path config = corpus.Scratch("curl.config");
    std::vector<fs::path> sums;
    {
        std::ofstream out(config);
        for (const ServedFile& file : corpus.Files())
            out << "url = \"" << corpus.BaseUrl() << "/" << file.path << "\"\noutput = \"" << (target / file.path).string()
                << "\"\n";
        std::vector<std::ofstream> parts;
        for (int i = 0; i < kMd5Processes; ++i) {
            sums.push_back(corpus.Scratch("curl.md5." + std::to_string(i)));
            parts.emplace_back(sums.back());
        }
        // The big file first, the rest dealt round, so the four checks take about as long.
        for (size_t i = corpus.Files().size(); i-- > 0;) {
            const ServedFile& file = corpus.Files()[i];
            parts[i % kMd5Processes] << file.md5 << "  " << (target / file.path).string() << "\n";
        }
    }
    RunPeer(state, target, [&] {
        Children curl;
        if (!curl.Start({"curl", "--silent", "--fail", "--create-dirs", "--parallel", "--parallel-max",
                         std::to_string(parallel), "-K", config.string()}) ||
            !curl.Wait())
            return false;
        Children check;
        for (const fs::path& sum : sums) {
            if (!check.Start({"md5sum", "--quiet", "-c", sum.string()})) return false;
        }
        return check.Wait();
    });
    fs::remove(config);
    for (const fs::path& sum : sums) fs::remove(sum);
    state.counters["parallel"] = parallel;
    state.counters["md5_processes"] = kMd5Processes;
}

void BM_Aria2c(benchmark::State& state) {
    if (!OnPath("aria2c")) {
        state.SkipWithError("aria2c is not on PATH: its half of the comparison is skipped");
        return;
    }
    Corpus& corpus = Corpus::Get();
    const int jobs = static_cast<int>(state.range(0));
    const fs::path target = corpus.Scratch("aria2c");
    const fs::path list = corpus.Scratch("aria2c.list");
    {
        std::ofstream out(list);
        for (const ServedFile& file : corpus.Files()) {
            out << corpus.BaseUrl() << "/" << file.path << "\n"
                << "  out=" << file.path << "\n"
                << "  checksum=md5=" << file.md5 << "\n";
        }
    }
    RunPeer(state, target, [&] {
        Children aria;
        return aria.Start({"aria2c", "-j" + std::to_string(jobs), "--dir=" + target.string(),
                           "--input-file=" + list.string(), "--quiet=true", "--console-log-level=error",
                           "--file-allocation=none", "--auto-save-interval=0", "--allow-overwrite=true",
                           "--auto-file-renaming=false", "--summary-interval=0"}) &&
               aria.Wait();
    });
    fs::remove(list);
    state.counters["jobs"] = jobs;
    state.SetLabel("syncs every file to disk, the project does not: compare with curl");
}

BENCHMARK(BM_ZUZUvezeverev)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
BENCHMARK(BM_CurlParallelAndMd5)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_Aria2c)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);

} // namespace

BENCHMARK_MAIN();
