// 1 000 small GETs to a loopback server through HttpHelper (by URL: routines
// of the web-request manager polled each frame; by address: the HTTP client's
// transfer thread, results drained each frame), and the same URLs fetched by
// `curl --parallel` as a child process in the same run when curl is on PATH.
// Goal: HttpHelper no slower than curl. Frames are stepped back to back, so
// the numbers show the facade's own cost, not a frame rate.

#include "client/networking/HttpHelper.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "tests/support/LoopbackHttpServer.h"

#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRequests = 1000;
constexpr int kCurlParallelMax = 50;
// A run that takes longer than this many frames has stalled.
constexpr int kMaxFrames = 2000000;
constexpr const char* kBody = "small body of a few bytes";
constexpr const char* kServiceHost = "bench.example";

KilnTests::LoopbackHttpServer& Server() {
    static KilnTests::LoopbackHttpServer* s_Server = [] {
        auto* server = new KilnTests::LoopbackHttpServer();
        server->Route("GET", "/small", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.SetContent(kBody, "text/plain");
        });
        server->Start();
        return server;
    }();
    return *s_Server;
}

std::vector<std::string> Urls(const std::string& base) {
    std::vector<std::string> urls;
    urls.reserve(kRequests);
    for (int i = 0; i < kRequests; ++i) urls.push_back(base + "/small?i=" + std::to_string(i));
    return urls;
}

// A clean engine with the manager host for the length of one benchmark.
class BenchEngine {
public:
    BenchEngine() {
        KilnEngine::Debug::SetConsoleOutput(false);
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        Networking::HttpHelper::ResetForTests();
        ManagerBuilder::Get<DelegateManager>();
    }
    ~BenchEngine() {
        System::Net::HttpClient::ResetForTests();
        Networking::HttpHelper::ResetForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
    }

    // Steps frames back to back until `done` of the requests answered; each
    // frame is as long as the real time it took, so the game-time time-outs
    // keep real pace. False when stalled.
    bool RunUntil(const int& done, int expected) {
        auto last = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kMaxFrames && done < expected; ++frame) {
            const auto now = std::chrono::steady_clock::now();
            m_Frames.StepBy(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        return done >= expected;
    }

private:
    KilnEngine::FrameDriver m_Frames;
};

template <class Send>
void RunHttpHelper(benchmark::State& state, const std::vector<std::string>& urls, Send send) {
    BenchEngine engine;
    int64_t failures = 0;
    for (auto _ : state) {
        int done = 0;
        auto callback = [&](const Networking::HttpResult& result) {
            if (!result.OK) ++failures;
            ++done;
        };
        for (const std::string& url : urls) send(url, callback);
        if (!engine.RunUntil(done, kRequests)) {
            state.SkipWithError("requests did not finish");
            break;
        }
    }
    state.counters["requests"] = kRequests;
    state.counters["failures"] = static_cast<double>(failures);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_HttpHelperGetTextByUrl(benchmark::State& state) {
    const std::vector<std::string> urls = Urls(Server().BaseUrl());
    RunHttpHelper(state, urls, [](const std::string& url, const Networking::HttpHelper::HttpCallback& callback) {
        Networking::HttpHelper::GetTextByUrl(url, callback, 5000, 5000);
    });
}

void BM_HttpHelperGetTextByIp(benchmark::State& state) {
    const std::vector<std::string> urls =
        Urls("http://" + std::string(kServiceHost) + ":" + std::to_string(Server().Port()));
    RunHttpHelper(state, urls, [](const std::string& url, const Networking::HttpHelper::HttpCallback& callback) {
        Networking::HttpHelper::GetTextByIp(url, kServiceHost, "127.0.0.1", callback, 5000, 5000);
    });
}

bool CurlOnPath() {
    return std::system("command -v curl > /dev/null 2>&1") == 0;
}

// curl's own parallel fetch of the same URLs, timed from spawn to exit.
void BM_CurlParallel(benchmark::State& state) {
    if (!CurlOnPath()) {
        state.SkipWithError("curl is not on PATH");
        return;
    }
    const std::string config = "/tmp/client_http_get_" + std::to_string(::getpid()) + ".curl";
    {
        std::ofstream out(config);
        for (const std::string& url : Urls(Server().BaseUrl())) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    const std::string parallelMax = std::to_string(kCurlParallelMax);
    std::vector<std::string> args = {"curl", "--silent", "--parallel", "--parallel-max", parallelMax, "-K", config};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // curl's parallel progress meter goes to the terminal otherwise.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawnp(&child, "curl", &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl could not be started");
            break;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        state.SetIterationTime(elapsed);
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::remove(config.c_str());
    state.counters["requests"] = kRequests;
    state.counters["parallel_max"] = kCurlParallelMax;
    state.SetItemsProcessed(state.iterations() * kRequests);
}

BENCHMARK(BM_HttpHelperGetTextByUrl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HttpHelperGetTextByIp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlParallel)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
