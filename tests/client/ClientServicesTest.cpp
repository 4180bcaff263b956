// The client's seam wiring: after Install the foundation's seams reach the
// real web GET, archive fetch, HTTP-DNS set-up, telemetry address and catch
// log; Reset puts the defaults back.

#include "client/ClientServices.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "client/sdk/CSdk.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/seams/HttpDnsSetup.h"
#include "foundation/config/seams/ReportAddress.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/ArchiveFetch.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/WebGet.h"
#include "support/LoopbackHttpServer.h"

#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// Runs the installed services against a local HTTP server, with frames stepped by hand. The
// services and managers are process-wide, so they are reset before and after each test.
class ClientServicesThreaded : public ::testing::Test {
protected:
    // Clears what earlier tests in the process may have left, then sets up both routes before the
    // server starts. /now answers with a fixed JSON body and /gone with the bare status 410, one
    // for success and one for failure.
    ClientServicesThreaded() {
        ResetAll();
        server.Route("GET", "/now", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.SetContent(R"({"unixtime": 1700000000})", "application/json");
        });
        server.Route("GET", "/gone", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) { res.status = 410; });
        server.Start();
    }
    // Runs even when an assertion ended the test early. The server stops first, then the seams go
    // back to their defaults, and the managers behind them are reset last.
    ~ClientServicesThreaded() override {
        server.Stop();
        ClientServices::Reset();
        System::Net::HttpClient::ResetForTests();
        ResetAll();
    }
    static void ResetAll() {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        Networking::HttpHelper::ResetForTests();
        Manager::ReportManager::ResetForTests();
        CustomSdk::CSdk::ResetForTests();
        AppConst::ResetForTests();
    }
    // Waits by alternating a 1 ms sleep, which leaves other threads time to work, with one frame.
    // It gives up after 3000 rounds, so at least 3 seconds, and then asks the condition once more
    // so that a result from the last frame still counts.
    template <class Condition>
    bool StepUntil(Condition condition) {
        for (int i = 0; i < 3000 && !condition(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frames.Step();
        }
        return condition();
    }

    // No test reads it. Being declared first, it exists before the frame driver and the server and
    // is destroyed after them.
    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames{0.02f};
    KilnTests::LoopbackHttpServer server;
};

TEST_F(ClientServicesThreaded, WebGetGoesThroughTheEngineWebRequest) {
    ClientServices::Install();
    std::unique_ptr<Foundation::Seams::IWebGetRequest> ok = Foundation::Seams::WebGet::Current().Get(server.Url("/now"), 5);
    std::unique_ptr<Foundation::Seams::IWebGetRequest> gone =
        Foundation::Seams::WebGet::Current().Get(server.Url("/gone"), 5);
    ASSERT_TRUE(ok && gone);
    // No frame has run yet, so the request must still be pending: Get only starts it and doesn't
    // wait.
    EXPECT_FALSE(ok->IsDone());
    ASSERT_TRUE(StepUntil([&] { return ok->IsDone() && gone->IsDone(); }));
    EXPECT_TRUE(ok->Succeeded());
    EXPECT_EQ(ok->Text(), R"({"unixtime": 1700000000})");
    // The server did answer, but a status of 410 counts as a failure and has to show up in the
    // error text.
    EXPECT_FALSE(gone->Succeeded());
    EXPECT_NE(gone->Error().find("410"), std::string::npos);

    // Released while running: aborted, nothing left behind.
    auto running = Foundation::Seams::WebGet::Current().Get(server.Url("/now"), 5);
    running.reset();
    // Runs frames after the handle is gone, so that anything still tied to the released request
    // would get its turn here.
    frames.Step(5);

    ClientServices::Reset();
    auto unavailable = Foundation::Seams::WebGet::Current().Get(server.Url("/now"), 5);
    ASSERT_TRUE(unavailable);
    // After Reset the seam still hands out a request and not null. It is finished at once with a
    // fixed error, so a caller that waits for IsDone doesn't hang.
    EXPECT_TRUE(unavailable->IsDone());
    EXPECT_EQ(unavailable->Error(), Foundation::Seams::WebGet::kNotAvailableError);
}

TEST_F(ClientServicesThreaded, ArchiveFetchGoesThroughTheWebRequestManager) {
    ClientServices::Install();
    // A success reports an empty error, so a start value of "unset" tells "not called yet" from
    // "succeeded".
    std::string error = "unset";
    std::vector<uint8_t> body;
    std::string missingError;
    Foundation::Seams::ArchiveFetch::Current()->Get(server.Url("/now"), {1000, 1000, 1, 0},
                                                    [&](std::string e, std::vector<uint8_t> b) {
                                                        error = std::move(e);
                                                        body = std::move(b);
                                                    });
    Foundation::Seams::ArchiveFetch::Current()->Get(server.Url("/gone"), {1000, 1000, 1, 0},
                                                    [&](std::string e, std::vector<uint8_t>) { missingError = std::move(e); });
    // Both fetches run at once and may finish in either order. A failure that reported an empty
    // text would look like no callback and run into the wait's limit.
    ASSERT_TRUE(StepUntil([&] { return error != "unset" && !missingError.empty(); }));
    EXPECT_EQ(error, "");
    EXPECT_EQ(std::string(body.begin(), body.end()), R"({"unixtime": 1700000000})");
    EXPECT_FALSE(missingError.empty()); // a failure always says so
}

TEST_F(ClientServicesThreaded, ConfigurationSeamsReachTheFacadeAndTheTelemetry) {
    ClientServices::Install();

    // Set through the seam and read back through the facade's report manager, which shows that
    // both reach the same address.
    Foundation::Seams::ReportAddress::SetReportUrl(std::string("http://report.example/r?x=1"));
    KilnEngine::Ref<Manager::ReportManager> telemetry = Networking::HttpHelper::ReportMgr();
    ASSERT_TRUE(telemetry);
    EXPECT_EQ(telemetry->ReportIpUrl(), "http://report.example/r?x=1");
    Foundation::Seams::ReportAddress::SetReportUrl(std::nullopt); // can't switch it off once set
    EXPECT_EQ(telemetry->ReportIpUrl(), "http://report.example/r?x=1");

    // The timeout must be in place before InitHttpDns runs. An unusual value such as 4321 shows
    // that the service took it from AppConst.
    AppConst::DnsTimeoutMillis = 4321;
    Foundation::Seams::HttpDnsSetup::InitHttpDns();
    std::shared_ptr<CustomSdk::IHttpDnsService> service = Networking::HttpHelper::HttpDnsService();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->TimeoutMillis(), 4321);

    EXPECT_NO_THROW(Foundation::Seams::CatchLog::DoCatchLog("caught somewhere"));
    // The log seam is also called off the main thread. An exception escaping here would end the
    // whole process, so reaching join is itself the check.
    std::thread worker([] { Foundation::Seams::CatchLog::DoCatchLog("caught on a worker"); });
    worker.join();
}

} // namespace
