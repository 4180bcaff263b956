// The log pipeline against the fake log gateway over TLS loopback: batches,
// the store's bounds, retries and address credit, the answer checks, real-time
// waits at time scale 0, the client-open record, and events from another thread.

#include "sdk/inprocess/log/TolvaneLogger.h"

#include "sdk/inprocess/FakeGatewayProcess.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/registry/RegistryTestSupport.h"
#include "sdk/inprocess/InProcessServices.h"
#include "sdk/inprocess/log/TolvaneLogger.h"
#include "sdk/inprocess/net/NetworkStatistics.h"
#include "sdk/inprocess/tools/NetLogHelper.h"
#include "sdk/inprocess/config/SdkSettings.h"
#include "sdk/inprocess/log/LogGateway.h"
#include "sdk/inprocess/monitor/BigDataMonitorServiceImpl.h"
#include "support/StepFramesUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace RegistryTestSupport;
using namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log;
using Quillon::BrennSDK::Native::Server::Svimpl::SdkSettings;
using Quillon::BrennSDK::Native::Server::Svimpl::SdkSettingsValues;
using Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor::BigDataMonitorServiceImpl;
using Json = nlohmann::ordered_json;

// Upper bound of frames for one wait, so an answer that never comes ends as a failed expectation
// and not as a hang.
constexpr int kFrameBudget = 4000;
constexpr const char* kLogPath = "/adtrace.v2/client_event_multiple";

class LogPipelineThreaded : public RegistryFixture {
protected:
    // Order matters here: the static state is cleared first, then the fake starts, because its CA
    // file, key and hosts are needed for the settings, and the services are built last, when all
    // of that is in place.
    void SetUp() override {
        RegistryFixture::SetUp();
        System::Threading::MainThread::SetCurrentAsMain();
        // GoogleTest still calls TearDown after a skip, with fake and manager null at that point.
        if (KilnTests::kDevServerExe.empty()) GTEST_SKIP() << "the dev server's path was not compiled in";
        KilnEngine::Networking::WebRequest::ResetForTests();
        Gateway::ResetForTests();
        TolvaneLogger::ResetForTests();
        KilnTests::FakeGatewayProcess::Options options;
        // Two listeners give the gateway table a second address to fall back on when the first one
        // is dropped.
        options.listeners = 2;
        fake = std::make_unique<KilnTests::FakeGatewayProcess>(m_Scratch, options);
        ASSERT_TRUE(fake->Started()) << fake->Output();
        KilnEngine::Networking::WebRequest::SetTrustedCaFile(fake->CaFile());
        SdkSettingsValues settings;
        settings.LogGatewayKey = options.logGatewayKey;
        settings.OverseasLogHosts = fake->Hosts();
        SdkSettings::Set(settings);
        // The pick takes the first address of the table (ordered by address).
        Gateway::SetRandomPick([](size_t) { return size_t{0}; });
        // Finds which listener the fixed pick will use. The hosts compare as text, not by port
        // number: with ports 9999 and 10000 on the same host, "…:10000" sorts first, so first
        // becomes 1 if it is the second entry.
        first = std::min(fake->Hosts()[0], fake->Hosts()[1]) == fake->Hosts()[0] ? 0 : 1;

        Quillon::BrennSDK::Native::Server::Svimpl::InProcessServices::Bind();
        WriteConfig({{"builtin", {{"app_key", "app-key-1"}, {"sdk_version", "2.1"}}, {"IDeviceService", "IPackageService"}},
                     {"module_Monitor_bigdata_default", Json::object(), {"IBigDataMonitorService"}}});
        manager = Build();
    }
    // The time scale is global and one test sets it to 0, so it is put back before anything else.
    // The manager goes before the static state its services use.
    void TearDown() override {
        KilnEngine::Time::set_timeScale(1.0f);
        manager.reset();
        TolvaneLogger::ResetForTests();
        Gateway::ResetForTests();
        SdkSettings::Reset();
        KilnEngine::Networking::WebRequest::ResetForTests();
        Quillon::BrennSDK::Native::Server::Svimpl::Net::NetworkStatistics::Reset();
        Quillon::BrennSDK::Native::Server::Svimpl::Tools::NetLogHelper::ResetForTests();
        Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::TolvaneLogger::ResetForTests();
        RegistryFixture::TearDown();
        System::Threading::MainThread::ResetForTests();
    }

    // Asks the fake again on each call, so a condition passed to StepUntil sees new uploads as the
    // frames go by.
    Json Log() const { return fake->State()["log"]; }
    // A tag that has not arrived yet counts as 0, which lets tests wait on it from the start.
    int64_t Records(const char* tag = EventLogger::kMessageTag) const { return Log()["records"].value(tag, int64_t{0}); }
    // Returns false when the budget runs out before the condition holds; callers that need the
    // condition wrap the call in ASSERT_TRUE.
    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        return KilnTests::StepFramesUntil(frames, done, budget);
    }
    // Gateway looks up credit by the full URL, so scheme, host and upload path must be put
    // together just as in its table.
    std::string Address(int listener) const {
        return "https://" + fake->Hosts()[static_cast<size_t>(listener)] + LogConfig::UploadPath;
    }
    static void Event(const char* id) { TolvaneLogger::Event("kiln-pc-sdk-login", std::string(id), std::nullopt); }

    KilnEngine::FrameDriver frames{0.01f};
    std::unique_ptr<KilnTests::FakeGatewayProcess> fake;
    std::unique_ptr<Quillon::BrennSDK::Services::PresetObject::ServiceManager> manager;
    // Index of the listener that gets the first upload; 1 - first is the other one.
    int first = 0;
};

// The first event leaves at once; the two logged while it is in flight share the next batch, 3 s later.
TEST_F(LogPipelineThreaded, EventsLoggedDuringABatchGoWithTheNextAndTheLoopGoesIdle) {
    Event("login_start");
    Event("login_request");
    Event("login_success");
    auto& logger = TolvaneLogger::logService().eventLogger();
    auto storage = logger.repository().storage();
    // Both conditions are needed: the upload count shows that the fake got the batch, and a count
    // of 2 that the pipeline has handled the answer and removed the first record.
    ASSERT_TRUE(StepUntil([&] { return Log()["uploads"] == 1 && storage->Count() == 2; }));
    EXPECT_TRUE(logger.IsSending());
    EXPECT_EQ(Log()["uploads"], 1) << "nothing goes before the 3 s are over";
    // Just past the 3 s wait. Three records in two uploads, 1 + 2, then prove that the waiting
    // events were sent together.
    frames.StepBy(3.05f);
    ASSERT_TRUE(StepUntil([&] { return Records() == 3 && storage->Count() == 0; }));
    EXPECT_EQ(Log()["uploads"], 2);
    EXPECT_EQ(Log()["events"]["login_request"], 1);
    EXPECT_TRUE(logger.IsSending()) << "the wait after a batch";
    frames.StepBy(3.05f);
    // A small budget is enough, since an empty store needs no upload: the loop only has to notice
    // that its wait is over.
    ASSERT_TRUE(StepUntil([&] { return !logger.IsSending(); }, 10));
    Event("logout");
    EXPECT_TRUE(logger.IsSending()) << "a new loop at once";
    ASSERT_TRUE(StepUntil([&] { return Records() == 4; }));
}

TEST_F(LogPipelineThreaded, AFailedBatchStaysAndAnAddressLeavesAfterItsSecondFailure) {
    // Only the first listener fails, and only twice, so the third try can succeed on the other
    // address without a new script.
    ASSERT_TRUE(fake->Script(Json{{"path", kLogPath}, {"listener", first}, {"status", 500}, {"times", 2}}.dump()));
    Event("login_start");
    // Credit reads 1 after the first failure and has no value after the second, which is how a
    // dropped address shows.
    ASSERT_TRUE(StepUntil([&] { return Gateway::Credit(Address(first)) == 1; }));
    EXPECT_EQ(Log()["uploads"], 1);
    frames.StepBy(25.0f);
    StepUntil([] { return false; }, 20); // frames in which an early retry would show
    EXPECT_EQ(Log()["uploads"], 1) << "the retry waits 30 s";
    // 25 + 5.05 s, plus the few frames between, takes the clock just past the 30 s retry wait.
    frames.StepBy(5.05f);
    ASSERT_TRUE(StepUntil([&] { return !Gateway::Credit(Address(first)).has_value(); }));
    EXPECT_EQ(Log()["uploads"], 2);
    EXPECT_EQ(TolvaneLogger::logService().eventLogger().repository().storage()->Count(), 1u) << "kept for the next try";
    // The third try finds the failed address gone and goes to the other listener: two failed
    // uploads and one good one make 3, with the record counted once.
    frames.StepBy(30.05f);
    ASSERT_TRUE(StepUntil([&] { return Gateway::CurrentUrl().has_value(); }));
    EXPECT_EQ(Gateway::CurrentUrl(), Address(1 - first)) << "the address that took the batch sticks";
    EXPECT_EQ(Records(), 1);
    EXPECT_EQ(Log()["uploads"], 3);
}

TEST_F(LogPipelineThreaded, AnAnswerOtherThanStatusOneFailsTheBatchButTheAddressSticks) {
    // The HTTP exchange itself succeeds here and only the status in the answer's body is wrong.
    // That keeps the two outcomes apart: the address is good, the batch is not. The script covers
    // one answer, so the retry gets a normal one.
    ASSERT_TRUE(fake->Script(Json{{"path", kLogPath}, {"log_status", 2}}.dump()));
    Event("login_start");
    ASSERT_TRUE(StepUntil([&] { return Gateway::CurrentUrl().has_value(); }));
    // The record stays in the store until an answer accepts it, so the retry has something to
    // send.
    EXPECT_EQ(TolvaneLogger::logService().eventLogger().repository().storage()->Count(), 1u);
    frames.StepBy(30.05f);
    ASSERT_TRUE(StepUntil([&] { return Records() == 1; }));
    EXPECT_EQ(Log()["uploads"], 2);

    ASSERT_TRUE(fake->Script(Json{{"path", kLogPath}, {"gw_code", "0"}}.dump()));
    // Lets the 3 s wait after the good batch run out, so that the next event is not held up by it.
    frames.StepBy(3.05f);
    Event("logout");
    ASSERT_TRUE(StepUntil([&] { return !Gateway::CurrentUrl().has_value(); })) << "Gw-Code 0 drops the sticky address";
    EXPECT_EQ(Log()["uploads"], 3);
}

// The first event is in flight at once; of the seven after it the oldest give way to the bound of 5 (the one in
// flight counts and stays), and the rest go two at a time: every record is delivered or dropped, none twice.
TEST_F(LogPipelineThreaded, TheStoreAndTheBatchKeepTheirBoundsOldestFirst) {
    // The limits are records in the store, records in a batch and the store's size in KiB. The
    // size is set high here so that only the two counts matter.
    TolvaneLogger::ResetForTests(LogLimits{5, 2, 200});
    // step_0 is in flight and step_1 to step_4 fill the store to 5. Then step_5, step_6 and step_7
    // each push out the oldest waiting record: step_1, step_2 and step_3.
    for (int i = 0; i < 8; ++i) TolvaneLogger::Event("kiln-pc-sdk-login", "step_" + std::to_string(i), std::nullopt);
    auto& logger = TolvaneLogger::logService().eventLogger();
    auto storage = logger.repository().storage();
    EXPECT_EQ(storage->Count(), 5u);
    EXPECT_EQ(storage->Dropped(), 3);
    // Waits for each upload and then skips the pause after it. The result of the wait is not
    // checked here; the assertions after the loop decide. Six passes are more than the three
    // uploads expected, so the loop ends even if the store never empties.
    for (int i = 0; i < 6 && storage->Count() > 0; ++i) {
        StepUntil([&] { return Log()["uploads"] == i + 1 && logger.Delivered() == i + 1; });
        frames.StepBy(3.05f);
    }
    ASSERT_TRUE(StepUntil([&] { return storage->Count() == 0; }));
    EXPECT_EQ(Records(), 5);
    EXPECT_EQ(Records() + storage->Dropped(), 8);
    // Five records in batches of at most two: step_0 alone, then step_4 with step_5, then step_6
    // with step_7.
    EXPECT_EQ(Log()["uploads"], 3);
    for (const char* gone : {"step_1", "step_2", "step_3"}) EXPECT_EQ(Log()["events"].value(gone, 0), 0) << gone;
    for (const char* kept : {"step_0", "step_4", "step_7"}) EXPECT_EQ(Log()["events"].value(kept, 0), 1) << kept;

    TolvaneLogger::ResetForTests(LogLimits{100, 100, 1});
    // One record of a little over 700 bytes fits in 1024, two do not. So the second and the third
    // are both dropped while the first is in flight.
    Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload big{{"blob", std::string(700, 'x')}};
    for (int i = 0; i < 3; ++i) TolvaneLogger::Event("kiln-pc-sdk-login", "big", big);
    auto bounded = TolvaneLogger::logService().eventLogger().repository().storage();
    EXPECT_EQ(bounded->Count(), 1u) << "only the one in flight fits in 1 KiB";
    EXPECT_EQ(bounded->Dropped(), 2);
}

TEST_F(LogPipelineThreaded, WaitsCountRealTimeSoUploadsGoOnAtTimeScaleZero) {
    // Scaled time stands still from here on. If the retry wait used it, the second upload would
    // never come and the wait below would use up its budget.
    KilnEngine::Time::set_timeScale(0.0f);
    ASSERT_TRUE(fake->Script(Json{{"path", kLogPath}, {"status", 500}}.dump()));
    Event("login_start");
    ASSERT_TRUE(StepUntil([&] { return Gateway::Credit(Address(first)) == 1; }));
    frames.StepBy(30.05f); // no scaled time passes at all
    ASSERT_TRUE(StepUntil([&] { return Records() == 1; }));
    EXPECT_EQ(Log()["uploads"], 2);
}

TEST_F(LogPipelineThreaded, TheMonitorWrapsRecordsAndClientOpenIsFlat) {
    auto monitor = manager->GetService<Services::IBigDataMonitorService>();
    // Wrap is tested on the implementation itself, which shows the record's shape without an
    // upload.
    auto impl = std::dynamic_pointer_cast<BigDataMonitorServiceImpl>(monitor);
    ASSERT_NE(impl, nullptr);
    // Without a payload the record still has its five fields, with "data" present as null and not
    // left out.
    const auto bare = impl->Wrap(std::string("client_open"), std::nullopt);
    EXPECT_EQ(bare.size(), 5u);
    EXPECT_TRUE(bare.at("data").is_null());
    EXPECT_EQ(bare.at("app_key"), "app-key-1");
    // For client_open the payload's entries are merged into the top level and "data" stays null;
    // for another tag, such as "pay" below, the payload is nested under "data".
    const auto flat = impl->Wrap(std::string("client_open"),
                                 Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload{{"client_time", 7}, {"ip", "1.2.3.4"}});
    EXPECT_EQ(flat.at("client_time"), 7);
    EXPECT_EQ(flat.at("ip"), "1.2.3.4");
    EXPECT_TRUE(flat.at("data").is_null());
    const auto nested = impl->Wrap(std::string("pay"), Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload{{"a", 1}});
    EXPECT_EQ(nested.at("data"), Json({{"a", 1}}));

    // One record goes through the service and is wrapped, the other goes straight to the logger
    // with its own msg_tag. Both must be counted under the big-data tag, apart from the events.
    monitor->DoMonitor(std::string("client_open"), std::nullopt);
    TolvaneLogger::DoMonitor(Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload{{"msg_tag", "raw"}});
    ASSERT_TRUE(StepUntil([&] { return Records(BigDataLogger::kMessageTag) == 2; }));
    EXPECT_EQ(Log()["big_data"]["client_open"], 1);
    EXPECT_EQ(Log()["big_data"]["raw"], 1);
}

TEST_F(LogPipelineThreaded, EventsFromAnotherThreadReachThePipelineOnTheMainLoop) {
    std::thread pool([] {
        // The main thread is blocked in join and runs no frames, so nothing is taken from the
        // hand-over queue while it fills. That makes the overflow exact: the last 5 events are
        // over the limit.
        for (int i = 0; i < static_cast<int>(TolvaneLogger::kMaxHandOver) + 5; ++i)
            TolvaneLogger::Event("kiln-pc-sdk-net", "statistics", std::nullopt);
    });
    pool.join();
    EXPECT_EQ(TolvaneLogger::DroppedHandOvers(), 5);
    // The handed-over events enter the pipeline only once the main loop runs, so frames must be
    // stepped before a record can arrive.
    ASSERT_TRUE(StepUntil([&] { return Records() > 0; }));
    EXPECT_LE(Records(), LogLimits::kMaxLocalCount) << "the store's bound holds for handed-over events too";
}

} // namespace
