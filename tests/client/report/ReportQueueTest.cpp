// Telemetry records on their way out: numbering, the query text, the
// backlog limit, the per-frame send rules and retries.

#include "ReportTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ClientTests::FakeUpload;
using Manager::ReportManager;
using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

// Takes records from the manager's calls through its queue to the upload fake. The tests get a
// manager from Started, make records, step the scripted frames and read what the fake captured.
// Making a record only queues it; sending happens while frames are stepped. A captured request
// counts as in flight until the test answers it or autoAnswer does, and that is how the slots, the
// delays and the retries become visible.
class ReportQueueTest : public ClientTests::ReportTest {};

TEST_F(ReportQueueTest, WithoutAnAddressNothingIsRecordedAndRawRecordsWaitForOne) {
    KilnEngine::Ref<ReportManager> manager = Started(false);
    manager->DoStart();
    manager->DoLaunchState("state");
    manager->DoCustomLog("message");
    manager->DoCrashLog("crash", "stack");
    manager->MonitorSdk("sdk_tag", "{}");
    // These calls stop before a number is taken, so the counter stays at 0 and no gap appears once
    // an address exists.
    EXPECT_EQ(manager->LastNo(), 0);
    EXPECT_EQ(manager->QueuedCount(), 0u);

    // ReportRaw brings its own number, key, device and time, so it is queued even without an
    // address. Five seconds of frames neither send nor drop it.
    manager->ReportRaw(7, "key", "device", 1700000000, "lua_tag", "{\"a\":1}");
    frames.StepSeconds(5.0);
    EXPECT_TRUE(upload.requests.empty());
    EXPECT_EQ(manager->QueuedCount(), 1u);

    manager->set_ReportUrl(std::string(kReportUrl));
    frames.StepSeconds(2.0);
    ASSERT_EQ(upload.requests.size(), 1u);
    EXPECT_EQ(upload.requests[0].url,
              std::string(kReportUrl) +
                  "&no=7&msg_tag=lua_tag&client_time=1700000000&app_key=key&device_id=device&data=%7B%22a%22%3A1%7D");
}

TEST_F(ReportQueueTest, RecordsAreNumberedFromOneAndEveryQueryValueIsEscaped) {
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoStart();
    manager->DoLaunchBegin();
    // A tag from a script must not be able to add query fields.
    manager->ReportRaw(99, "k&ey", "dev ice", 5, "tag&no=1#frag", "x=y");
    frames.Step();

    ASSERT_EQ(upload.requests.size(), 3u);
    EXPECT_THAT(upload.Numbers(), ElementsAre("1", "2", "99"));
    // The caller's number 99 does not move the manager's own counter.
    EXPECT_EQ(manager->LastNo(), 2);
    const std::string& raw = upload.requests[2].url;
    // Unescaped, the "&" in the tag would add a second no field and the "#" would cut off the rest
    // as a fragment. Spaces become %20, not "+".
    EXPECT_EQ(raw, std::string(kReportUrl) +
                       "&no=99&msg_tag=tag%26no%3D1%23frag&client_time=5&app_key=k%26ey&device_id=dev%20ice&data=x%3Dy");

    auto query = upload.requests[0].Query();
    EXPECT_EQ(query["msg_tag"], ReportManager::CLIENT_PROCEDURE_MSG_TAG);
    EXPECT_EQ(query["app_key"], "none"); // outside SDK mode there is no key
    EXPECT_EQ(query["device_id"], KilnEngine::SystemInfo::deviceUniqueIdentifier());
    EXPECT_EQ(query["client_time"], std::to_string(System::Clock::UtcNowSeconds()));
    EXPECT_EQ(upload.requests[0].requestTimeoutMillis, AppConst::HttpRequestTimeoutMillis);
    EXPECT_EQ(upload.requests[0].readWriteTimeoutMillis, AppConst::HttpReadWriteTimeoutMillis);
}

TEST_F(ReportQueueTest, AddressCanNotBeClearedOrReplacedByTheSameOne) {
    KilnEngine::Ref<ReportManager> manager = Started();
    // Empty text and nullopt are both ignored, so the earlier address stays in force.
    manager->set_ReportUrl(std::string());
    manager->set_ReportUrl(std::nullopt);
    EXPECT_EQ(manager->ReportIpUrl(), kReportUrl);
    manager->set_ReportUrl(std::string("http://other.example/r?x=1"));
    EXPECT_EQ(manager->ReportIpUrl(), "http://other.example/r?x=1");
}

TEST_F(ReportQueueTest, BacklogOfOneFrameKeepsTheHighestNumbers) {
    KilnEngine::Ref<ReportManager> manager = Started();
    // Numbers arrive falling from 250 to 1, so the low ones come last. Dropping goes by number,
    // not by arrival: the 50 lowest go and 51 to 250 stay.
    for (int i = 1; i <= 250; ++i) manager->ReportRaw(251 - i, "k", "d", 0, "t", "{}");
    EXPECT_EQ(manager->QueuedCount(), 200u);

    upload.autoAnswer = true;
    // At three starts per frame 200 records need 67 frames; 80 leaves some room.
    frames.Step(80);
    ASSERT_EQ(upload.requests.size(), 200u);
    std::vector<int> numbers;
    for (const std::string& no : upload.Numbers()) numbers.push_back(std::stoi(no));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers.front(), 51);
    EXPECT_EQ(numbers.back(), 250);
}

TEST_F(ReportQueueTest, AtMostThreeInFlightAndThreeStartedPerFrame) {
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->ReportRaw(1, "k", "d", 0, "t", "{}");
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u); // still in flight

    // Record 1 still holds a slot, so 2 and 3 are sent, 4 is put back with a delay, and 4, 5 and 6
    // make up the queue of three.
    for (int no = 2; no <= 6; ++no) manager->ReportRaw(no, "k", "d", 0, "t", "{}");
    frames.Step();
    // Two more fit; the third goes back with a delay and the frame's three are used up.
    EXPECT_THAT(upload.Numbers(), ElementsAre("1", "2", "3"));
    EXPECT_EQ(manager->SendingCount(), 3);
    EXPECT_EQ(manager->QueuedCount(), 3u);

    upload.AnswerAll(true);
    // The delayed record 4 does not hold up 5 and 6 behind it.
    frames.Step();
    EXPECT_THAT(upload.Numbers(), ElementsAre("1", "2", "3", "5", "6"));

    // Record 4 waits its 1.5 s.
    upload.AnswerAll(true);
    frames.StepSeconds(1.2);
    EXPECT_EQ(upload.requests.size(), 5u);
    frames.StepSeconds(0.5);
    EXPECT_THAT(upload.Numbers(), ElementsAre("1", "2", "3", "5", "6", "4"));
}

TEST_F(ReportQueueTest, FailedUploadIsSentAgainAfterTheIntervalWithTheSameNumberAndTime) {
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoCustomLog("first");
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u);
    const std::string firstUrl = upload.requests[0].url;

    frames.clock().AdvanceSeconds(30); // the wall clock moves on; the record keeps its time
    upload.Answer(0, false);
    EXPECT_EQ(manager->SendingCount(), 0);
    // 1.4 s and then 1.6 s in all lie on either side of the 1.5 s retry interval.
    frames.StepSeconds(1.4);
    EXPECT_EQ(upload.requests.size(), 1u);
    frames.StepSeconds(0.2);
    ASSERT_EQ(upload.requests.size(), 2u);
    EXPECT_EQ(upload.requests[1].url, firstUrl);

    upload.Answer(1, true);
    frames.StepSeconds(3.0);
    EXPECT_EQ(upload.requests.size(), 2u);
    EXPECT_EQ(manager->QueuedCount(), 0u);
}

TEST_F(ReportQueueTest, AnUploadThatThrowsCountsAsAFailureAndIsRetried) {
    // The request is noted before the throw and the callback is dropped, so the exception is the
    // manager's only sign of failure.
    Manager::ReportManager::SetUpload([this](const std::string& url, int32_t, int32_t, std::function<void(bool)>) {
        upload.requests.push_back({url, 0, 0, nullptr});
        throw System::InvalidOperationException("no network stack");
    });
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoStart();
    frames.Step();
    // The slot must be given back here too; otherwise three throwing uploads would use up all the
    // slots and stop sending.
    EXPECT_EQ(manager->SendingCount(), 0);
    EXPECT_EQ(manager->QueuedCount(), 1u);
    frames.StepSeconds(1.6);
    EXPECT_EQ(upload.requests.size(), 2u);
    EXPECT_EQ(upload.requests[0].url, upload.requests[1].url);
}

TEST_F(ReportQueueTest, AnswerAfterTheManagerIsGoneIsIgnored) {
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoStart();
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u);
    KilnEngine::Object::Destroy(manager);
    frames.Step();
    upload.Answer(0, false); // must not touch the freed manager
    SUCCEED();
}

TEST_F(ReportQueueTest, DisabledTelemetryMakesNoRecords) {
    KilnEngine::Ref<ReportManager> manager = Started();
    // Switched off after Started, so the flag has to be read at each call and not just at
    // start-up.
    ReportManager::isEnable = false;
    manager->DoStart();
    manager->ReportRaw(1, "k", "d", 0, "t", "{}");
    frames.Step();
    EXPECT_TRUE(upload.requests.empty());
    EXPECT_EQ(manager->LastNo(), 0);
}

} // namespace
