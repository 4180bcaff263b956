#include "kiln/base/net/Dns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace System::Net;
using namespace std::chrono_literals;

namespace {

class DnsThreaded : public ::testing::Test {
protected:
    ~DnsThreaded() override { Dns::ResetForTests(); }
};

TEST_F(DnsThreaded, AnswersOnAResolverThreadOncePerLookup) {
    constexpr int kLookups = 12;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<DnsAnswer> answers;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < kLookups; ++i) {
        const std::string host = i % 3 == 0 ? "localhost" : (i % 3 == 1 ? "127.0.0.1" : "bad name");
        Dns::ResolveAsync(host, AddressFamily::InterNetwork, [&](DnsAnswer answer) {
            // Notified under the lock: the test may end as soon as it sees the last answer.
            std::lock_guard<std::mutex> guard(lock);
            answers.push_back(std::move(answer));
            threads.push_back(std::this_thread::get_id());
            changed.notify_all();
        });
    }
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 15s, [&] { return answers.size() == kLookups; }));
    int failed = 0;
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_NE(threads[i], std::this_thread::get_id());
        if (!answers[i].ok) {
            ++failed;
            EXPECT_NE(answers[i].error.find("host:bad name"), std::string::npos) << answers[i].error;
        } else {
            EXPECT_FALSE(answers[i].addresses.empty());
        }
    }
    EXPECT_EQ(failed, kLookups / 3);
}

TEST_F(DnsThreaded, ResetWaitsForQueuedLookups) {
    std::atomic<int> answered{0};
    for (int i = 0; i < 8; ++i) {
        Dns::ResolveAsync("127.0.0.1", AddressFamily::Any, [&](DnsAnswer) { ++answered; });
    }
    Dns::ResetForTests();
    EXPECT_EQ(answered.load(), 8);
    // A lookup after the reset gets new resolver threads.
    Dns::ResolveAsync("127.0.0.1", AddressFamily::Any, [&](DnsAnswer) { ++answered; });
    Dns::ResetForTests();
    EXPECT_EQ(answered.load(), 9);
}

} // namespace
