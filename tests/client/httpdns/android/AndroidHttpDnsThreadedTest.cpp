/*
 * Stresses the hand-over between the plug-in's threads and the main thread. Three threads emit log
 * lines and query the filter while the main thread resolves and steps frames, and the totals show
 * whether anything was lost.
 */
#include "AndroidHttpDnsTestSupport.h"

#include "client/httpdns/android/AndroidHttpDnsService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace CustomSdk;
using namespace AndroidHttpDnsTests;

namespace {

using AndroidHttpDnsThreaded = AndroidHttpDnsTest;

// The plug-in's own threads write log lines and ask the filter while the
// main thread resolves and drains: lines arrive on the main thread only,
// every one of them.
TEST_F(AndroidHttpDnsThreaded, PluginThreadsReachTheLoggerAndTheFilterSafely) {
    constexpr int kThreads = 3;
    constexpr int kLines = 200;
    auto service = Service<AndroidHttpDnsService>();
    const std::thread::id mainThread = std::this_thread::get_id();
    // Plain variables without a lock: this holds only because the logger is expected to run on the
    // main thread alone, which offMain verifies.
    int lines = 0;
    bool offMain = false;
    service->SetLogger([&](std::string) {
        ++lines;
        offMain = offMain || std::this_thread::get_id() != mainThread;
    });
    service->SetDegradationFilter({"skip.test"});
    Plugin()->SetIpv4s("game.test", {"10.0.0.1"});

    std::atomic<int> degraded{0};
    std::vector<std::thread> pluginThreads;
    for (int t = 0; t < kThreads; ++t) {
        pluginThreads.emplace_back([&] {
            for (int i = 0; i < kLines; ++i) {
                Plugin()->EmitLog("line");
                // An empty answer counts as not degraded, so a single one would leave the total
                // short of 3 * 200 = 600.
                if (Plugin()->ShouldDegrade("skip.test").value_or(false)) degraded.fetch_add(1);
            }
        });
    }
    HttpDnsTests::Delivery delivery;
    for (int i = 0; i < 20; ++i) {
        service->ResolveIps("game.test", delivery.Recorder(), true);
        frames.Step();
    }
    // Joining comes before the last step: lines emitted after the loop's final frame are still
    // waiting, and one more frame must deliver them before the counts are compared.
    for (auto& thread : pluginThreads) thread.join();
    frames.Step();
    EXPECT_EQ(delivery.Count(), 20u);
    EXPECT_EQ(lines, kThreads * kLines);
    EXPECT_FALSE(offMain);
    EXPECT_EQ(degraded.load(), kThreads * kLines);
}

} // namespace
