// The SDK's telemetry helpers as the log pipeline stores their events: the
// network statistics (trace ids, single-failure caps, the statistics record
// and its buckets) and the error details of step events.

#include "sdk/inprocess/tools/NetLogHelper.h"

#include "kiln/engine/FrameDriver.h"
#include "sdk/core/errors/GatewayError.h"
#include "sdk/core/errors/LoginError.h"
#include "sdk/inprocess/log/TolvaneLogger.h"
#include "sdk/inprocess/net/NetworkRequestHelper.h"
#include "sdk/inprocess/tools/ErrorDetails.h"
#include "sdk/inprocess/tools/LogHelpers.h"
#include "sdk/inprocess/tools/LoginSetp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools;
using Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::LogLimits;
using Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::TolvaneLogger;
using Quillon::BrennSDK::Native::Server::Sverror::GatewayError;
using Quillon::BrennSDK::Services::GatewayRequestInfo;
using Quillon::BrennSDK::Services::GatewayRespondInfo;
using Json = nlohmann::ordered_json;

// Feeds requests with chosen durations and answer sizes to the network statistics and reads the
// resulting events back from the logger's storage. Finish is the usual path: it starts a request,
// moves the frame driver's clock and reports success or failure, so durations are exact and
// nothing really waits. The helper, the logger and the network helper are process-wide, so SetUp
// and TearDown reset them around a test. The last test leaves the statistics aside and checks
// which error details the step loggers write.
class NetLogHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillon::BrennSDK::Native::Server::Svimpl::Net::NetworkRequestHelper::ResetForTests();
        // The limits lie far above the several hundred events a test writes, so a count below
        // shows the helper's own caps and not the logger's.
        TolvaneLogger::ResetForTests(LogLimits{10000, 10000, 100000});
        NetLogHelper::ResetForTests();
        helper = NetLogHelper::Instance();
    }
    void TearDown() override {
        NetLogHelper::ResetForTests();
        TolvaneLogger::ResetForTests();
        Quillon::BrennSDK::Native::Server::Svimpl::Net::NetworkRequestHelper::ResetForTests();
    }

    // The events stored so far (no log gateway is configured: nothing leaves).
    std::vector<Json> Stored(const std::string& eventId = "") {
        // Batch hands entries out and Release gives them back, so a later call sees the same
        // events again and counts are running totals. The key is noted before the filter, as
        // entries of other event ids have to be released too.
        auto storage = TolvaneLogger::logService().eventLogger().repository().storage();
        std::vector<Json> events;
        std::vector<int64_t> keys;
        for (auto& entry : storage->Batch()) {
            keys.push_back(entry.key);
            Json event = Json::parse(entry.text);
            if (eventId.empty() || event["event_id"] == eventId) events.push_back(event);
        }
        storage->Release(keys);
        return events;
    }
    static GatewayRequestInfo Request(const char* service, const char* path) {
        GatewayRequestInfo request;
        request.ServicePath = service;
        request.HttpPath = path;
        return request;
    }
    std::string Finish(const GatewayRequestInfo& request, int64_t millis, size_t answer, bool ok) {
        const std::string id = helper->StartDistribute(request, "gw:443");
        // The clock moves between start and end, so millis becomes the measured duration. A failed
        // request has no body, so answer has no effect there.
        frames.clock().AdvanceMillis(millis);
        if (ok) {
            GatewayRespondInfo respond;
            respond.Body = std::string(answer, 'x');
            helper->DistributeSuccess(id, respond);
        } else {
            helper->DistributeFailed(id, std::make_exception_ptr(GatewayError::GatewayRequestFailed()));
        }
        return id;
    }

    KilnEngine::FrameDriver frames;
    std::shared_ptr<NetLogHelper> helper;
};

TEST_F(NetLogHelperTest, TraceIdsAreDistinctAndIncreasingWithinOneMillisecond) {
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(helper->StartDistribute(Request("user_center_v4", "a"), "gw:443"));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    // Compared as numbers, since the clock stands still between the starts: the ids must grow even
    // within the same millisecond.
    EXPECT_LT(std::stoll(ids[0]), std::stoll(ids[1]));
    EXPECT_LT(std::stoll(ids[1]), std::stoll(ids[2]));
    // A null exception still ends the request: of three in flight two remain. The unknown id below
    // changes nothing, so Finished stays at 1.
    helper->DistributeFailed(ids[1], nullptr);
    EXPECT_EQ(helper->InFlight(), 2u);
    helper->DistributeSuccess("unknown", GatewayRespondInfo{});
    EXPECT_EQ(helper->Finished(), 1u);
}

TEST_F(NetLogHelperTest, SingleFailuresAreCappedPerServiceAndProcess) {
    Finish(Request("user_center_v4", "usercenter/client/LoginDevice"), 5, 0, false);
    auto single = Stored(NetLogHelper::DistributeSingleLogId);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0]["extra"]["service"], "user_center_v4/usercenter/client/LoginDevice");
    EXPECT_EQ(single[0]["extra"]["isSuccess"], false);
    EXPECT_EQ(single[0]["extra"]["repDataLength"], 0);
    EXPECT_NE(single[0]["extra"]["error"].get<std::string>().find("code=904003"), std::string::npos);

    // With the one above this makes 35 failures of one service, of which 30 are stored.
    for (int i = 1; i < 35; ++i) Finish(Request("user_center_v4", "usercenter/client/LoginDevice"), 1, 0, false);
    EXPECT_EQ(Stored(NetLogHelper::DistributeSingleLogId).size(), 30u) << "30 per service";
    // 600 failures over 20 paths are 30 for each, exactly the cap per service, so only the process
    // limit can cut them. The tables are emptied at every hundredth finished request on the way,
    // and the count towards 500 must survive that.
    for (int i = 0; i < 600; ++i) Finish(Request("svc", std::to_string(i % 20).c_str()), 1, 0, false);
    // 35 failures so far; events stop with the 500th failure of the process: 30 + (500 - 35).
    EXPECT_EQ(Stored(NetLogHelper::DistributeSingleLogId).size(), 495u) << "none after the 500th failure";
}

TEST_F(NetLogHelperTest, TheHundredthFinishedRequestWritesTheStatisticsAndEmptiesTheTables) {
    Finish(Request("s", "a"), 250, 3000, true);
    Finish(Request("s", "a"), 0, 0, true);
    // 97 requests, which with the two above make 99, one short of writing a record. The hundredth
    // goes to another path but has the same duration and length, so it joins their bucket: 97 + 1
    // = 98.
    for (int i = 2; i < 99; ++i) Finish(Request("s", "a"), 2, 200, true);
    EXPECT_TRUE(Stored(NetLogHelper::DistributeStatisticsLogId).empty());
    Finish(Request("s", "b"), 2, 200, true);
    auto records = Stored(NetLogHelper::DistributeStatisticsLogId);
    ASSERT_EQ(records.size(), 1u);
    const Json extra = records[0]["extra"];
    EXPECT_EQ(extra["totalCount"], 100);
    EXPECT_EQ(extra["successRate"], 1.0);
    const Json infos = extra["successInfos"];
    // Buckets stand in the order of first use and are named by their lower bound: 250 ms lies
    // above 60 and not above 300, 3000 bytes above 2000 and not above 10000.
    EXPECT_EQ(infos[0], Json::parse(R"({"time":60,"length":2000,"count":1})"));
    EXPECT_EQ(infos[1], Json::parse(R"({"time":0,"length":0,"count":1})"));
    EXPECT_EQ(infos[2], Json::parse(R"({"time":1,"length":100,"count":98})"));
    EXPECT_EQ(helper->Finished(), 0u);
    helper->OnTimedEvent();
    EXPECT_EQ(Stored(NetLogHelper::DistributeStatisticsLogId).size(), 1u) << "empty tables write nothing";
}

TEST_F(NetLogHelperTest, FailuresOnlyGiveRateZeroAndTheirOwnBuckets) {
    Finish(Request("s", "a"), 80, 0, false);
    Finish(Request("s", "a"), 400, 0, false);
    // Writes the record without waiting for a hundred requests. Without a success avgTime is 0,
    // while failAvgTime is (80 + 400) / 2 = 240. The failure buckets hold no length.
    helper->OnTimedEvent();
    auto records = Stored(NetLogHelper::DistributeStatisticsLogId);
    ASSERT_EQ(records.size(), 1u);
    const Json extra = records[0]["extra"];
    EXPECT_EQ(extra["successRate"], 0.0);
    EXPECT_EQ(extra["avgTime"], 0);
    EXPECT_EQ(extra["failAvgTime"], 240);
    EXPECT_EQ(extra["FaildInfos"], Json::parse(R"([{"time":60,"count":1},{"time":300,"count":1}])"));
}

TEST_F(NetLogHelperTest, BucketsOfDurationAndLength) {
    struct Case {
        float time;
        int64_t bucket;
    };
    // A bucket excludes its lower bound and includes the upper one: 3 falls under 1, 7 under 3,
    // and 300 under 60, while 301 opens the last bucket. Values up to 1, negative ones and NaN
    // give 0.
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 0}, Case{1.5f, 1}, Case{3, 1}, Case{7, 3}, Case{20, 7}, Case{60, 20},
                          Case{300, 60}, Case{301, 300}, Case{std::nanf(""), 0}})
        EXPECT_EQ(NetLogHelper::GetIntervalTime(c.time), c.bucket) << c.time;
    struct Length {
        int64_t length;
        int64_t bucket;
    };
    // The same rule for lengths: 500 still belongs to 100, and 10001 is the first length of the
    // open bucket 10000.
    for (const Length& c : {Length{-5, 0}, Length{100, 0}, Length{101, 100}, Length{500, 100}, Length{1000, 500},
                            Length{2000, 1000}, Length{10000, 2000}, Length{10001, 10000}})
        EXPECT_EQ(NetLogHelper::GetRepDataLength(c.length), c.bucket) << c.length;
}

TEST_F(NetLogHelperTest, StepEventsCarryTheErrorDetailsOrNothing) {
    auto sdk = Quillon::BrennSDK::Native::Server::Sverror::GatewayError::GatewayConnectFailed();
    // An absent sub-message must appear as an empty string in the event, not as null or a missing
    // member.
    sdk.SubMsg = std::nullopt;
    LoginLogHelper::Event(LoginSetp::login_err, std::make_exception_ptr(sdk));
    LoginLogHelper::Event(LoginSetp::login_start);
    PayLogHelper::Event("pay_1011", std::make_exception_ptr(std::runtime_error("plain")));
    ErrorLogHelper::Dump(std::make_exception_ptr(sdk));
    auto events = Stored();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["event_type"], "kiln-pc-sdk-login");
    EXPECT_EQ(events[0]["extra"]["code"], 904002);
    EXPECT_EQ(events[0]["extra"]["subMessage"], "");
    EXPECT_EQ(events[1]["extra"], Json::object());
    EXPECT_EQ(events[2]["extra"], Json::parse(R"({"message":"plain"})"));
    EXPECT_EQ(events[3]["event_type"], "kiln-pc-sdk-error");
    EXPECT_EQ(events[3]["event_id"], "interaction");
}

} // namespace
