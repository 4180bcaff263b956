/*
 * Drives a UtcManager through simulated frames against scripted web replies and checks which
 * servers it asks, what it logs and which server times it writes to the settings. A test queues
 * its replies first, then calls StartWith, which stores the server list, creates the manager and
 * steps one frame so that the first request goes out. After that the tests advance time through
 * frames and read the outcome from the fakes: requests from the web fake, written seconds from the
 * settings fake, messages from the log fake. A reply that cannot be used ends the attempts, while
 * a network failure or timeout moves on to the next server.
 */
#include "ManagerTestSupport.h"

#include "../seams/SeamFakes.h"
#include "foundation/manager/UtcManager.h"
#include "kiln/base/Clock.h"
#include "kiln/engine/Object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KilnEngine;
using FoundationTests::FakeWebGet;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class UtcManagerTest : public FoundationTests::ManagerTest {
protected:
    void StartWith(std::vector<std::string> servers) {
        // The list has to be in place before the manager exists, because the first request already
        // goes out in the frame stepped below.
        fakes.settings->timeServers = std::move(servers);
        manager = ManagerBuilder::Get<UtcManager>();
        frames.Step(); // Start runs in the next frame
    }
    std::vector<std::string> RequestedAddresses() const {
        std::vector<std::string> addresses;
        // Drops the "?time=..." query, which changes with the clock, so that addresses compare
        // exactly. Without a '?', find gives npos and substr keeps the whole text.
        for (const auto& request : fakes.web->requests) addresses.push_back(request->url.substr(0, request->url.find('?')));
        return addresses;
    }

    // Declared before manager and therefore destroyed after it.
    FoundationTests::SeamFakes fakes;
    Ref<UtcManager> manager;
};

TEST_F(UtcManagerTest, WithoutTimeServersNothingIsRequested) {
    StartWith({});
    frames.Step(10);
    EXPECT_TRUE(fakes.web->requests.empty());
    EXPECT_TRUE(fakes.settings->written.empty());
}

TEST_F(UtcManagerTest, ReplySetsTheServerTimeAndRealTimeMovesIt) {
    // Must be scripted before StartWith: the request is sent and answered within the single frame
    // that StartWith steps.
    fakes.web->Script(FakeWebGet::Reply::Succeed, R"({"unixtime": 1700000000})");
    const int64_t localSeconds = System::Clock::UtcNowSeconds() + 1; // Start comes one frame on
    StartWith({"http://time.example/now"});

    ASSERT_EQ(fakes.web->requests.size(), 1u);
    const auto& request = *fakes.web->requests[0];
    EXPECT_EQ(request.timeoutSeconds, 20);
    EXPECT_THAT(request.url, StartsWith("http://time.example/now?time="));
    // The number after '=' is the local UTC time in seconds. The tolerance of 1 covers a second
    // boundary passing between the two clock reads.
    EXPECT_NEAR(std::stoll(request.url.substr(request.url.find('=') + 1)), localSeconds, 1);
    EXPECT_TRUE(request.released);
    ASSERT_FALSE(fakes.settings->written.empty());
    EXPECT_EQ(fakes.settings->written.front(), 1700000000);

    // Every elapsed second adds exactly one; frames of 0.1 s for 3.05 s.
    frames.StepSeconds(3.05);
    // Several frames fall within one second and may write the same value, so runs of equal values
    // are collapsed before comparing. 3.05 s passes three whole seconds, giving the start value
    // plus 1, 2 and 3.
    std::vector<int32_t> distinct;
    for (int32_t value : fakes.settings->written)
        if (distinct.empty() || distinct.back() != value) distinct.push_back(value);
    EXPECT_EQ(distinct, (std::vector<int32_t>{1700000000, 1700000001, 1700000002, 1700000003}));
    EXPECT_TRUE(fakes.catchLog->Messages().empty());
}

class UtcManagerBadReplyTest : public UtcManagerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UtcManagerBadReplyTest, EndsWithAParseErrorAndNoRetry) {
    fakes.web->Script(FakeWebGet::Reply::Succeed, GetParam());
    StartWith({"http://a", "http://b"});
    frames.Step(30);
    EXPECT_EQ(fakes.web->requests.size(), 1u);
    EXPECT_TRUE(fakes.settings->written.empty());
    auto messages = fakes.catchLog->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], StartsWith("UtcManager.OnGet, Parse Error. url:http://a"));
    EXPECT_THAT(messages[0], HasSubstr(GetParam()));
}

// Covers zero and negative times, a missing field, text that is no JSON, JSON that is no object, a
// time given as text, one too large for 64 bits (1e20) and one with a fraction.
INSTANTIATE_TEST_SUITE_P(Replies, UtcManagerBadReplyTest,
                         ::testing::Values(R"({"unixtime": 0})", R"({"unixtime": -5})", R"({})", "not json", "[1700000000]",
                                           "null", "", R"({"unixtime": "soon"})", R"({"unixtime": 1e20})",
                                           R"({"unixtime": 1700000000.5})"));

TEST_F(UtcManagerTest, FailingServersAreTriedInTurnThirtyTimesHalfASecondApart) {
    fakes.web->FailAll("connection refused");
    StartWith({"http://1", "http://2", "http://3"});
    // Thirty attempts at most 0.6 s apart need no more than 18 s, so 30 s also shows that no
    // further attempt follows the last one.
    frames.StepSeconds(30.0);

    std::vector<std::string> expected;
    // The server index wraps round: attempts 0, 1, 2, 3 go to servers 1, 2, 3, 1.
    for (int i = 0; i < UtcManager::MAX_RETRY_COUNT; ++i) expected.push_back("http://" + std::to_string(i % 3 + 1));
    EXPECT_EQ(RequestedAddresses(), expected);
    const auto& requests = fakes.web->requests;
    for (size_t i = 1; i < requests.size(); ++i) {
        const double gap = requests[i]->startedAt - requests[i - 1]->startedAt;
        // The wait is half a second, but it can end only on a frame, so it may run over by one
        // frame of 0.1 s. The 1e-6 absorbs rounding in the summed frame times.
        EXPECT_GE(gap, 0.5 - 1e-6) << "attempt " << i;
        EXPECT_LE(gap, 0.6 + 1e-6) << "attempt " << i;
        EXPECT_TRUE(requests[i - 1]->released);
    }

    auto messages = fakes.catchLog->Messages();
    // Thirty failures leave just two log entries; the remaining attempts fail silently.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "UtcManager.OnGet, Network Error. url:http://1, err:connection refused");
    EXPECT_EQ(messages[1], "UtcManager.OnGet, Network Error. url:http://2, err:connection refused");
    EXPECT_TRUE(fakes.settings->written.empty());
}

TEST_F(UtcManagerTest, FailureMovesToTheNextServerWhichMayAnswer) {
    fakes.web->Script(FakeWebGet::Reply::Fail, "HTTP/1.1 503 Service Unavailable");
    fakes.web->Script(FakeWebGet::Reply::Succeed, R"({"unixtime": 1234567890})");
    StartWith({"http://a", "http://b"});
    frames.StepSeconds(1.0);
    EXPECT_EQ(RequestedAddresses(), (std::vector<std::string>{"http://a", "http://b"}));
    ASSERT_FALSE(fakes.settings->written.empty());
    EXPECT_EQ(fakes.settings->written.front(), 1234567890);
    EXPECT_EQ(fakes.catchLog->Messages().size(), 1u);
}

TEST_F(UtcManagerTest, RequestThatNeverCompletesTimesOutAfterTwentySeconds) {
    fakes.web->Script(FakeWebGet::Reply::Pending);
    fakes.web->Script(FakeWebGet::Reply::Succeed, R"({"unixtime": 1600000000})");
    StartWith({"http://slow", "http://fast"});
    // Still inside the 20 s limit, so the first request is neither released nor replaced.
    frames.StepSeconds(19.5);
    EXPECT_EQ(fakes.web->requests.size(), 1u);
    EXPECT_FALSE(fakes.web->requests[0]->released);

    // Brings the total to about 21 s, enough for the 20 s limit, the half-second wait and the
    // frame that sends the second request.
    frames.StepSeconds(1.5);
    ASSERT_EQ(fakes.web->requests.size(), 2u);
    EXPECT_TRUE(fakes.web->requests[0]->released);
    auto messages = fakes.catchLog->Messages();
    ASSERT_EQ(messages.size(), 1u);
    // A timeout is reported in the same form as a network error and leads to the same retry.
    EXPECT_EQ(messages[0], "UtcManager.OnGet, Network Error. url:http://slow, err:Request timeout");
    ASSERT_FALSE(fakes.settings->written.empty());
    EXPECT_EQ(fakes.settings->written.front(), 1600000000);
}

TEST_F(UtcManagerTest, LateCompletionIsPickedUpByTheNextFrame) {
    fakes.web->Script(FakeWebGet::Reply::Pending);
    StartWith({"http://a"});
    frames.Step(5);
    // Completes the request between two frames; the manager notices it when the next frame runs.
    fakes.web->requests[0]->Succeed(R"({"unixtime": 1500000000})");
    frames.Step();
    ASSERT_FALSE(fakes.settings->written.empty());
    EXPECT_EQ(fakes.settings->written.front(), 1500000000);
    EXPECT_TRUE(fakes.web->requests[0]->released);
}

TEST_F(UtcManagerTest, DestroyedManagerReleasesItsRunningRequest) {
    fakes.web->Script(FakeWebGet::Reply::Pending);
    StartWith({"http://a"});
    ASSERT_EQ(fakes.web->requests.size(), 1u);
    // Destroys the manager while its request is still pending. The request must be released even
    // though its reply has not come.
    ManagerBuilder::Destroy<UtcManager>();
    frames.Step();
    EXPECT_TRUE(fakes.web->requests[0]->released);
    // Longer than the timeout plus the retry wait, so a retry that survived the manager would show
    // up as a second request.
    frames.StepSeconds(25.0);
    EXPECT_EQ(fakes.web->requests.size(), 1u);
}

TEST_F(UtcManagerTest, DefaultWebGetFailsSoTheRetriesRunOut) {
    // Takes the fake out again, so the manager meets the default WebGet, whose error text the
    // expected message uses.
    Foundation::Seams::WebGet::Reset();
    StartWith({"http://a"});
    // Long enough for thirty attempts at up to 0.6 s each, which is 18 s.
    frames.StepSeconds(20.0);
    auto messages = fakes.catchLog->Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::string("UtcManager.OnGet, Network Error. url:http://a, err:") +
                               Foundation::Seams::WebGet::kNotAvailableError);
    EXPECT_TRUE(fakes.settings->written.empty());
}

} // namespace
