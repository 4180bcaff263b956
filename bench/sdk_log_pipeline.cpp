// 10 000 events through TolvaneLogger to the dev server's fake log gateway,
// which fails every other upload, frames on a fake clock (each frame moves
// it by 30 seconds, so the pipeline's waits pass at once and the numbers
// show the pipeline's own cost over real TLS loopback).
//   A: the store's bounds raised to 20 000 records: every event arrives
//      exactly once, in batches of at most 100; side by side, the same
//      bodies posted with WebRequest one after another against the same
//      failures, each failed post sent again at once (the floor).
//   B: the shipped bounds: at most 100 records and 200 KiB held, delivered
//      plus dropped = 10 000.
// Counters also give the allocations of 1 000 idle frames afterwards.

#include "app/devserver/DevServer.h"
#include "app/devserver/FakeGateway.h"
#include "app/devserver/TlsIdentity.h"
#include "bench/support/AllocationCounter.h"
#include "tests/support/ScratchFolder.h"

#include "kiln/base/Json.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/builtin/DeviceServiceImpl.h"
#include "sdk/core/builtin/PackageServiceImpl.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/inprocess/config/SdkSettings.h"
#include "sdk/inprocess/log/LogGateway.h"
#include "sdk/inprocess/log/TolvaneLogger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace Quillon::BrennSDK::Native::Server::Svimpl;
using Core::Log::LogLimits;
using Core::Log::TolvaneLogger;
using KilnEngine::Networking::WebRequest;

// Keep this a multiple of 100: the floor posts kEvents / 100 whole batches, so a remainder would
// be left out there but not in the pipeline runs.
constexpr int kEvents = 10000;
// Ends a wait that makes no progress. Run applies it to the whole drain, the floor to each single
// post.
constexpr int kMaxFrames = 200000;
// The gateway's settings, the SDK settings and the floor's request header all take this one value,
// so the two sides agree.
constexpr const char* kKey = "0123456789ABCDEF0123456789ABCDEF";
constexpr float kFrameSeconds = 30.0f;

// Members are destroyed in reverse order, so the server goes before the gateway installed on it,
// and the scratch folder with the TLS files goes last.
struct Fixture {
    KilnTests::ScratchFolder folder{"bench-log-pipeline"};
    std::unique_ptr<App::DevServer::FakeGateway> gateway;
    std::unique_ptr<App::DevServer::DevServer> server;

    // The order matters: the TLS files exist before the server is configured, the gateway is
    // installed before Start, and the port is read for the SDK settings only after Start. The CA
    // file lets WebRequest verify the loopback certificate.
    Fixture() {
        const App::DevServer::TlsFiles tls = App::DevServer::TlsIdentity::MakeLoopback(folder.File("tls"));
        App::DevServer::FakeGatewaySettings settings;
        settings.logGatewayKey = kKey;
        gateway = std::make_unique<App::DevServer::FakeGateway>(settings);
        App::DevServer::DevServerSettings https;
        https.root = folder.Path();
        https.tls = tls;
        https.maxConnections = 64;
        server = std::make_unique<App::DevServer::DevServer>(https);
        gateway->Install(*server, 0);
        server->Start();
        WebRequest::SetTrustedCaFile(tls.caFile);
        SdkSettingsValues values;
        values.LogGatewayKey = kKey;
        values.OverseasLogHosts = {"127.0.0.1:" + std::to_string(server->Port())};
        SdkSettings::Set(values);
        using Quillon::BrennSDK::Services::Types::ImplType;
        using Quillon::BrennSDK::Services::Types::ServiceType;
        Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager::RegisterService(ServiceType::DeviceService, ImplType::Default,
                                                      std::make_shared<Core::DeviceServiceImpl>());
        Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager::RegisterService(ServiceType::PackageService, ImplType::Default,
                                                      std::make_shared<Core::PackageServiceImpl>());
    }
    ~Fixture() { server->Stop(); }

    // Called at the start of each pass, so the failure pattern begins afresh. With every second
    // upload failing, 100 accepted batches take about 200 uploads.
    void FailEveryOther() {
        gateway->Reset(false);
        gateway->AddScript(App::DevServer::FakeGatewayScript::FromJson(
            nlohmann::ordered_json::parse(R"({"path": "/adtrace.v2/client_event_multiple", "fail_every": 2, "times": 0})")));
    }
    // Gives 0 while the gateway lists no records under this tag. The floor's body carries the same
    // tag, so one reading serves both the pipeline and the floor.
    int64_t Delivered() const { return gateway->State()["log"]["records"].value("brenn_event", int64_t{0}); }
};

// Built on first use and shared by the three benchmarks, so certificate creation and server start
// happen once. It is never deleted, so the server is not stopped through ~Fixture.
Fixture& Shared() {
    static Fixture* s_Fixture = new Fixture();
    return *s_Fixture;
}

void Run(benchmark::State& state, LogLimits limits) {
    Fixture& fixture = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        KilnEngine::FrameDriver frames(kFrameSeconds);
        Core::Log::Gateway::ResetForTests();
        // The limits take effect here, before the first event, so each pass starts with a logger
        // of its own bounds.
        TolvaneLogger::ResetForTests(limits);
        fixture.FailEveryOther();
        // Baseline for idle_frame_allocations: 1000 frames before any event of this pass is
        // logged. The difference between the two counters is what the used pipeline adds to an
        // idle frame.
        const int64_t bare = Bench::AllocationCount();
        for (int i = 0; i < 1000; ++i) frames.Step();
        state.counters["bare_frame_allocations"] = static_cast<double>(Bench::AllocationCount() - bare);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        // No frame is stepped during this burst, so the store faces all 10000 events before the
        // drain loop begins.
        for (int i = 0; i < kEvents; ++i)
            TolvaneLogger::Event("kiln-pc-sdk-login", "step", Tools::EventPayload{{"i", i}});
        auto storage = TolvaneLogger::logService().eventLogger().repository().storage();
        // Peaks are sampled after the burst and after each frame; a higher value reached inside a
        // single Step would not be seen.
        size_t heldMax = storage->Count();
        size_t bytesMax = storage->Bytes();
        int frame = 0;
        // Both conditions are needed: an empty store alone does not show that the last upload has
        // finished, and stopping then could read the gateway's count too early.
        for (; frame < kMaxFrames && (storage->Count() > 0 || TolvaneLogger::logService().eventLogger().IsSending()); ++frame) {
            frames.Step();
            heldMax = std::max(heldMax, storage->Count());
            bytesMax = std::max(bytesMax, storage->Bytes());
        }
        // Wall time of the burst and the drain, taken from the steady clock because the frame
        // clock is fake and jumps 30 seconds per frame.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        const int64_t before = Bench::AllocationCount();
        for (int i = 0; i < 1000; ++i) frames.Step();
        const int64_t idleAllocations = Bench::AllocationCount() - before;
        const auto log = fixture.gateway->State()["log"];
        state.counters["delivered"] = static_cast<double>(fixture.Delivered());
        state.counters["dropped"] = static_cast<double>(storage->Dropped());
        // Should equal kEvents. A lower sum means events vanished uncounted or the frame cap cut
        // the drain short; a higher one means a batch was counted twice.
        state.counters["delivered_plus_dropped"] = static_cast<double>(fixture.Delivered() + storage->Dropped());
        state.counters["uploads"] = log["uploads"].get<double>();
        state.counters["held_max_records"] = static_cast<double>(heldMax);
        // Bytes to KiB, so a store filled to 204800 bytes shows as 200.
        state.counters["held_max_kib"] = static_cast<double>(bytesMax) / 1024.0;
        state.counters["pipeline_s"] = seconds;
        state.counters["idle_frame_allocations"] = static_cast<double>(idleAllocations);
        state.ResumeTiming();
    }
}

// The floor: the same bodies (batches of 100 events) posted one after another with WebRequest.
void BM_WebRequestFloor(benchmark::State& state) {
    Fixture& fixture = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        KilnEngine::FrameDriver frames(kFrameSeconds);
        fixture.FailEveryOther();
        // The body is built and serialized once, with timing paused, so the floor pays for the
        // transfers but not for making JSON. Its path must match the one in FailEveryOther, or the
        // failures would not apply.
        nlohmann::ordered_json body = {{"msg_tag", "brenn_event"}, {"client_info", nlohmann::ordered_json::object()}};
        body["data_array"] = nlohmann::ordered_json::array();
        for (int i = 0; i < 100; ++i)
            body["data_array"].push_back({{"event_type", "kiln-pc-sdk-login"}, {"event_id", "step"}, {"extra", {{"i", i}}}});
        const std::string text = body.dump();
        const std::string url = "https://127.0.0.1:" + std::to_string(fixture.server->Port()) + "/adtrace.v2/client_event_multiple";
        state.ResumeTiming();
        int posts = 0;
        // The batch number advances only on a 200, so a failed post is repeated with the same text
        // and still counts in posts. Each attempt needs a new WebRequest.
        for (int batch = 0; batch < kEvents / 100;) {
            auto request = std::make_shared<WebRequest>(url, WebRequest::kMethodPost);
            request->set_uploadHandler(std::make_shared<KilnEngine::Networking::UploadHandlerRaw>(std::string_view(text)));
            request->set_downloadHandler(std::make_shared<KilnEngine::Networking::DownloadHandlerBuffer>());
            request->SetRequestHeader("Content-Type", "application/json");
            request->SetRequestHeader("Gw-Key", kKey);
            request->SendWebRequest();
            // The request is driven by stepping frames, as the pipeline is, so both sides include
            // the frame cost.
            for (int frame = 0; frame < kMaxFrames && !request->isDone(); ++frame) frames.Step();
            ++posts;
            if (request->responseCode() == 200) ++batch;
        }
        state.PauseTiming();
        state.counters["posts"] = posts;
        state.ResumeTiming();
        state.PauseTiming();
        // 100 accepted posts of 100 events each should give 10000, the same total as the pipeline
        // with raised bounds.
        state.counters["delivered"] = static_cast<double>(fixture.Delivered());
        state.ResumeTiming();
    }
}

// 20000 records is twice kEvents, so the whole burst fits and dropped should stay 0.
void BM_PipelineRaisedBound(benchmark::State& state) { Run(state, LogLimits{20000, 100, 20000}); }
// Default limits are the shipped ones. The burst is 100 times the 100 records they hold, so this
// run exercises dropping.
void BM_PipelineShippedBounds(benchmark::State& state) { Run(state, LogLimits{}); }

// One iteration is fixed because a pass already covers all the events, and the counters are
// overwritten, not summed, on each pass.
BENCHMARK(BM_WebRequestFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PipelineRaisedBound)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PipelineShippedBounds)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
