// The debug log panel's capture: 1 M log lines from 4 threads while capture
// is on (each line numbered into the panel's locked list, cut back at
// 11 000, and its notice queued for the main thread, which announces them
// each millisecond while the threads run, as the game loop's frames would), against a floor in the same run: a handler
// copying each line into a locked vector (emptied after each run). Both go through the process log
// the same way. Goal: capture within 1.5x the floor.

#include "ui/diagnostics/DiagnosticsServices.h"
#include "ui/diagnostics/LogPanel.h"

#include "foundation/manager/DelegateManager.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace KilnEngine;

constexpr int kThreads = 4;
constexpr int kLines = 1000000;
constexpr int kPerThread = kLines / kThreads;
// The main thread's pace while the threads log: a short frame.
constexpr std::chrono::milliseconds kFrame{1};

// Lines of a usual length, made before the clock starts.
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> s_Lines = [] {
        std::vector<std::string> lines;
        for (int i = 0; i < 64; ++i)
            lines.push_back("NetworkManager.OnRecv, frame " + std::to_string(i * 7919) + " queued for the game loop");
        return lines;
    }();
    return s_Lines;
}

// `whileRunning` is the main thread's work meanwhile (the game loop's drain).
template <class Fn>
void LogFromThreads(Fn&& whileRunning) {
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &running] {
            const std::vector<std::string>& lines = Lines();
            for (int i = 0; i < kPerThread; ++i) Debug::Log(lines[static_cast<size_t>(i + t) % lines.size()]);
            running.fetch_sub(1);
        });
    }
    while (running.load() > 0) whileRunning();
    for (std::thread& thread : threads) thread.join();
}

void BM_PanelCapture(benchmark::State& state) {
    Bench::BenchEngine engine;
    System::Threading::MainThread::SetCurrentAsMain();
    Ref<DelegateManager> queue = SceneObject::Create("Manager")->AddComponent<DelegateManager>();
    DiagnosticsServices::ResetForTests();
    LogPanel::SetLogEnable(true);
    for (auto _ : state) {
        LogFromThreads([&] {
            queue->Drain();
            std::this_thread::sleep_for(kFrame);
        });
        queue->Drain();
        benchmark::DoNotOptimize(LogPanel::_allLogs().Count());
    }
    state.counters["kept"] = static_cast<double>(LogPanel::_allLogs().Count());
    DiagnosticsServices::ResetForTests();
    DelegateManager::ResetForTests();
    System::Threading::MainThread::ResetForTests();
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_LockedVectorFloor(benchmark::State& state) {
    Bench::BenchEngine engine;
    std::mutex lock;
    std::vector<LogEntry> entries;
    const int64_t id = Debug::AddLogHandler([&](const std::string& condition, const std::string& stackTrace, LogType type) {
        std::lock_guard<std::mutex> hold(lock);
        entries.push_back(LogEntry{condition, stackTrace, type});
    });
    for (auto _ : state) {
        LogFromThreads([] { std::this_thread::sleep_for(kFrame); });
        benchmark::DoNotOptimize(entries.size());
        // Freeing the copies is timed as the capture's cut-backs are.
        entries.clear();
    }
    Debug::RemoveLogHandler(id);
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_PanelCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LockedVectorFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
