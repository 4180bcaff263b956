// 1 000 small GETs to a loopback server (started by this program) through
// HttpHelper, by URL (routines of the web-request manager, its transfers
// advanced by the frame loop) and by address (the HTTP client's transfer
// thread, results handed to the frame loop), against curl, every side with
// the same 16 connections to the same server. Goal: HttpHelper no slower
// than `curl --parallel`.
//
// Two comparisons, each like for like:
// - whole processes started cold: this program started again as a child
//   that does the 1 000 GETs through HttpHelper and exits, beside
//   `curl --parallel --parallel-max 16` on the same URLs (bodies to
//   /dev/null); both pay a process start and open their 16 connections;
// - in this process with warm connections: HttpHelper (its connections kept
//   between iterations) beside the floor, a bare libcurl multi loop on one
//   thread with the same 16 kept connections that only gathers each body.
//   The floor has no frame loop, no hand-over between threads, no result
//   records and no time-out timers, which HttpHelper has.
// Frames are stepped back to back, so the figures show the facade's own
// cost, not a frame rate.

#include "client/networking/HttpHelper.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "tests/support/LoopbackHttpServer.h"

#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRequests = 1000;
constexpr int kConnections = 16;
// A batch still unanswered after this long has stalled (by the clock: a
// frame with nothing due costs little, so a count of frames says nothing).
constexpr std::chrono::seconds kStallAfter{60};
constexpr const char* kBody = "small body of a few bytes";
constexpr const char* kServiceHost = "bench.example";
constexpr int32_t kTimeoutMillis = 5000;
// The child's arguments: kChildFlag, "url" or "ip", the server's port.
constexpr const char* kChildFlag = "--http-get-child";

enum class Form { ByUrl, ByIp };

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

std::string LoopbackBase(int port) { return "http://127.0.0.1:" + std::to_string(port); }

std::vector<std::string> Urls(const std::string& base) {
    std::vector<std::string> urls;
    urls.reserve(kRequests);
    for (int i = 0; i < kRequests; ++i) urls.push_back(base + "/small?i=" + std::to_string(i));
    return urls;
}

std::vector<std::string> UrlsOf(Form form, int port) {
    return Urls(form == Form::ByUrl ? LoopbackBase(port)
                                    : "http://" + std::string(kServiceHost) + ":" + std::to_string(port));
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
        const auto giveUp = last + kStallAfter;
        while (done < expected && last < giveUp) {
            const auto now = std::chrono::steady_clock::now();
            m_Frames.StepBy(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        return done >= expected;
    }

private:
    KilnEngine::FrameDriver m_Frames;
};

void Send(Form form, const std::string& url, const Networking::HttpHelper::HttpCallback& callback) {
    if (form == Form::ByUrl)
        Networking::HttpHelper::GetTextByUrl(url, callback, kTimeoutMillis, kTimeoutMillis);
    else
        Networking::HttpHelper::GetTextByIp(url, kServiceHost, "127.0.0.1", callback, kTimeoutMillis, kTimeoutMillis);
}

// The first failure's text, shown beside the figures.
std::string& FirstFailure() {
    static std::string s_First;
    return s_First;
}

// One batch of every URL through HttpHelper; false when it stalled.
bool FetchAll(BenchEngine& engine, Form form, const std::vector<std::string>& urls, int64_t& failures) {
    int done = 0;
    auto callback = [&](const Networking::HttpResult& result) {
        if (!result.OK) {
            if (failures++ == 0 && FirstFailure().empty()) FirstFailure() = result.Err;
        }
        ++done;
    };
    for (const std::string& url : urls) Send(form, url, callback);
    return engine.RunUntil(done, static_cast<int>(urls.size()));
}

// By address HttpHelper raises the client's per-host limit at first use;
// after that first request, the limit goes to the compared count.
void LimitConnections(BenchEngine& engine, Form form, const std::vector<std::string>& urls, int64_t& failures) {
    if (form == Form::ByIp) {
        FetchAll(engine, form, {urls.front()}, failures);
        System::Net::HttpClient::SetConnectionLimitPerHost(kConnections);
    }
}

void RunHttpHelper(benchmark::State& state, Form form) {
    const std::vector<std::string> urls = UrlsOf(form, Server().Port());
    BenchEngine engine;
    int64_t failures = 0;
    LimitConnections(engine, form, urls, failures);
    for (auto _ : state) {
        if (!FetchAll(engine, form, urls, failures)) {
            state.SkipWithError("requests did not finish");
            break;
        }
    }
    state.counters["requests"] = kRequests;
    state.counters["connections"] = kConnections;
    state.counters["failures"] = static_cast<double>(failures);
    if (failures > 0) state.SetLabel("first failure: " + FirstFailure());
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_HttpHelperGetTextByUrl(benchmark::State& state) { RunHttpHelper(state, Form::ByUrl); }
void BM_HttpHelperGetTextByIp(benchmark::State& state) { RunHttpHelper(state, Form::ByIp); }

size_t GatherBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The in-process floor: one thread, one libcurl multi handle with 16 kept
// connections, a body string per request.
void BM_LibcurlMultiFloor(benchmark::State& state) {
    const std::vector<std::string> urls = Urls(Server().BaseUrl());
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(kConnections));
    std::vector<std::string> bodies(urls.size());
    int64_t failures = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < urls.size(); ++i) {
            CURL* easy = curl_easy_init();
            bodies[i].clear();
            curl_easy_setopt(easy, CURLOPT_URL, urls[i].c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, GatherBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[i]);
            curl_multi_add_handle(multi, easy);
        }
        for (int running = 1; running > 0;) {
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                if (message->data.result != CURLE_OK) ++failures;
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
            }
            if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    curl_multi_cleanup(multi);
    state.counters["requests"] = kRequests;
    state.counters["connections"] = kConnections;
    state.counters["failures"] = static_cast<double>(failures);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

// Starts `args` with its output to /dev/null and waits; the seconds from
// spawn to exit, or a negative number when it could not start or failed.
double TimeProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

void RunProcess(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        const double elapsed = TimeProcess(args);
        if (elapsed < 0) {
            state.SkipWithError((args.front() + " could not be started or failed").c_str());
            break;
        }
        state.SetIterationTime(elapsed);
    }
    state.counters["requests"] = kRequests;
    state.counters["connections"] = kConnections;
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_HttpHelperProcess(benchmark::State& state, Form form) {
    RunProcess(state, {"/proc/self/exe", kChildFlag, form == Form::ByUrl ? "url" : "ip",
                       std::to_string(Server().Port())});
}
void BM_HttpHelperProcessByUrl(benchmark::State& state) { BM_HttpHelperProcess(state, Form::ByUrl); }
void BM_HttpHelperProcessByIp(benchmark::State& state) { BM_HttpHelperProcess(state, Form::ByIp); }

// curl's own parallel fetch of the same URLs, timed from spawn to exit.
void BM_CurlParallelProcess(benchmark::State& state) {
    if (std::system("command -v curl > /dev/null 2>&1") != 0) {
        state.SkipWithError("curl is not on PATH");
        return;
    }
    const std::string config = "/tmp/client_http_get_" + std::to_string(::getpid()) + ".curl";
    {
        std::ofstream out(config);
        for (const std::string& url : Urls(Server().BaseUrl())) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    RunProcess(state, {"curl", "--silent", "--parallel", "--parallel-max", std::to_string(kConnections), "-K", config});
    std::remove(config.c_str());
}

// The child: one cold batch through HttpHelper; exit 0 when every request succeeded.
int RunChild(const char* form, const char* port) {
    const Form chosen = std::strcmp(form, "url") == 0 ? Form::ByUrl : Form::ByIp;
    const std::vector<std::string> urls = UrlsOf(chosen, std::atoi(port));
    int64_t failures = 0;
    bool finished = false;
    {
        BenchEngine engine;
        LimitConnections(engine, chosen, urls, failures);
        finished = FetchAll(engine, chosen, urls, failures);
    }
    return finished && failures == 0 ? 0 : 1;
}

BENCHMARK(BM_HttpHelperProcessByUrl)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_HttpHelperProcessByIp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_CurlParallelProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_HttpHelperGetTextByUrl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HttpHelperGetTextByIp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LibcurlMultiFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return RunChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
