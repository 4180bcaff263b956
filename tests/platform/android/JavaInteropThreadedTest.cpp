/*
 * Runs several threads that log through a Java plug-in, create and delete raw references and call
 * a static Java method, all against the same simulated device. Each thread counts its usable
 * answers and the logger counts its lines in atomics. After the join, the totals and the call log
 * must match the rounds exactly and no local reference may remain.
 */
#include "AndroidJavaTestSupport.h"

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaProxy.h"
#include "platform/android/HttpDnsPluginJava.h"
#include "platform/android/simulated/SimulatedAndroidDevice.h"
#include "platform/android/simulated/SimulatedHttpDnsPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace KilnEngine;

namespace {

class CountingLogger : public AndroidJavaProxy {
public:
    CountingLogger() : AndroidJavaProxy(HttpDnsPluginJava::LoggerInterface) {}
    JavaValue Invoke(const std::string& methodName, JavaArgs args) override {
        if (methodName != HttpDnsPluginJava::LoggerMethod) return AndroidJavaProxy::Invoke(methodName, args);
        // Invoke runs on several threads at once, so a plain int could lose counts.
        lines.fetch_add(1);
        return {};
    }
    std::atomic<int> lines{0};
};

class JavaInteropThreaded : public PlatformTests::AndroidJavaTest {};

// The plug-in calls its logger from its own threads while the main thread
// keeps calling into Java and reading raw references.
TEST_F(JavaInteropThreaded, JavaSideThreadsAndCallersShareTheStandIn) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    auto logger = std::make_shared<CountingLogger>();
    // The logger is set before the threads start; otherwise early lines could be missed and the
    // total of 4 * 200 = 800 would not be reached.
    AndroidJavaClass(HttpDnsPluginJava::PluginClass).CallStatic("setLogger", logger);
    auto plugin = SimulatedAndroidDevice::HttpDnsPlugin();
    // One address is set, so an answer of size 1 counts as a success.
    plugin->SetIpv4s("a.test", {"10.0.0.1"});

    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                plugin->EmitLog("line");
                const AndroidJNI::IntPtr text = AndroidJNI::NewStringUTF("x");
                AndroidJNI::DeleteLocalRef(text);
                auto ips = AndroidJavaClass(HttpDnsPluginJava::PluginClass)
                               .CallStatic<std::vector<std::string>>("getIpsByHostAsync", "a.test");
                if (ips.size() == 1) answered.fetch_add(1);
            }
        });
    }
    // The checks below need every thread finished, since they compare final totals.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(logger->lines.load(), kThreads * kRounds);
    EXPECT_EQ(answered.load(), kThreads * kRounds);
    EXPECT_EQ(AndroidJNI::LocalReferenceCount(), 0u);
    EXPECT_EQ(plugin->CallLog("getIpsByHostAsync").size(), static_cast<size_t>(kThreads * kRounds));
}

} // namespace
