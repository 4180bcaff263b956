#include "DiagnosticsTestSupport.h"

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

namespace DiagnosticsTests {
namespace {

using LogPanelThreaded = DiagnosticsTest;

// Eight threads log past several cuts while the panel shows the whole list
// and the main thread keeps drawing frames (rows read the list as it is cut).
TEST_F(LogPanelThreaded, EightLoggingThreadsCutTheListWhileItShows) {
    Ref<LogPanel> panel = OpenPanel();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 3000;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &running] {
            for (int i = 0; i < kPerThread; ++i) Debug::Log("t" + std::to_string(t) + " " + std::to_string(i));
            running.fetch_sub(1);
        });
    }
    LogListStandIn& list = List(panel);
    int frame = 0;
    while (running.load() > 0) {
        list.set_verticalNormalizedPosition((frame++ % 3) / 2.0f);
        frames.Step();
        EXPECT_LE(LogPanel::_allLogs().Count(), LogCaptureList::REDUCE_THRESHOLE);
    }
    for (std::thread& thread : threads) thread.join();
    frames.Step();

    const size_t total = kThreads * kPerThread;
    const size_t cuts = (total - LogCaptureList::MAX_LOG_COUNT) / (LogCaptureList::REDUCE_THRESHOLE - LogCaptureList::MAX_LOG_COUNT);
    EXPECT_EQ(LogPanel::_allLogs().TrimCount(), cuts);
    EXPECT_EQ(LogPanel::_allLogs().Count(), total - cuts * 1000);
    int32_t previous = INT_MIN;
    LogPanel::_allLogs().ForEach([&](const LogInfo& info) {
        EXPECT_GT(info.sequence, previous);
        EXPECT_EQ(info.frame, -1);
        previous = info.sequence;
    });
    EXPECT_EQ(previous, INT_MIN + static_cast<int32_t>(total));
    // Every notice has arrived: the list counts what the capture holds and each row shows its entry.
    EXPECT_EQ(list.dataCount(), static_cast<int>(LogPanel::_allLogs().Count()));
    list.set_verticalNormalizedPosition(1.0f);
    LogInfo first;
    ASSERT_TRUE(LogPanel::_allLogs().TryGet(0, first));
    EXPECT_EQ(ShownCells(panel).front()->log.sequence, first.sequence);
}

} // namespace
} // namespace DiagnosticsTests
