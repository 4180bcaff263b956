#pragma once
// Fixture of the HTTP facade tests: a clean engine stepped on a fake clock,
// a fresh manager host and main-thread queue, and a collector of delivered
// results. Requests to loopback servers finish on real threads, so tests
// step frames with short real pauses until what they wait for happened
// (bounded).

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsTelemetry.h"
#include "client/networking/HttpHelper.h"
#include "client/sdk/CSdk.h"
#include "foundation/config/AppConst.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"

#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ClientTests {

class HttpTest : public ::testing::Test {
protected:
    static constexpr float kFrameSeconds = 0.02f;
    static constexpr int kMaxFrames = 3000;

    HttpTest() : frames(kFrameSeconds) { ResetAll(); }
    ~HttpTest() override {
        System::Net::HttpClient::ResetForTests();
        ResetAll();
    }

    static void ResetAll() {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        Networking::HttpHelper::ResetForTests();
        Foundation::Seams::CatchLog::Reset();
        CustomSdk::CSdk::ResetForTests();
        CustomSdk::DefaultHttpDnsService::ResetResolver();
        CustomSdk::HttpDnsTelemetry::Reset();
        AppConst::ResetForTests();
    }

    // A callback that keeps every result it gets.
    Networking::HttpHelper::HttpCallback Collect() {
        return [this](const Networking::HttpResult& result) { results.push_back(result); };
    }

    // Steps frames (each with a short real pause) until the condition holds;
    // false when it never did within the bound.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = kMaxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frames.Step();
        }
        return condition();
    }
    bool StepUntilResults(size_t count, int maxFrames = kMaxFrames) {
        return StepUntil([&] { return results.size() >= count; }, maxFrames);
    }
    // Waits in real time (no frames) until a worker has queued something.
    static bool WaitForQueuedCompletion(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (DelegateManager::PendingCount() == 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The system resolver's service answers from this table (inside the
    // resolver call); hosts not in it fail.
    void ResolveWith(std::map<std::string, std::string> addresses) {
        CustomSdk::DefaultHttpDnsService::SetResolver(
            [addresses = std::move(addresses)](const std::string& host, System::Net::AddressFamily,
                                               System::Net::Dns::Callback done) {
                System::Net::DnsAnswer answer;
                auto found = addresses.find(host);
                answer.ok = found != addresses.end();
                if (answer.ok) answer.addresses.push_back(found->second);
                else answer.error = "no such host: " + host;
                done(answer);
            });
    }

    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
    std::vector<Networking::HttpResult> results;
};

} // namespace ClientTests
