// Telemetry records over the real HTTP facade to a loopback report server:
// the GET the server sees and a retry with the same record after a failure.

#include "ReportTestSupport.h"

#include "client/networking/HttpHelper.h"
#include "support/LoopbackHttpServer.h"

#include "kiln/base/net/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using Manager::ReportManager;

namespace {

// The base constructor has already installed the fake upload when this one runs, so it is taken
// off here before the server starts.
class ReportUploadThreaded : public ClientTests::ReportTest {
protected:
    ReportUploadThreaded() {
        ReportManager::SetUpload(nullptr); // the real upload
        Networking::HttpHelper::ResetForTests();
        server.Route("GET", "/log", [this](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            // fetch_sub returns the value before the decrement: with failuresLeft at 1, the first
            // request reads 1 and gets 503, the second reads 0 and gets "ok". Later requests drive
            // it below zero and still succeed.
            if (failuresLeft.fetch_sub(1) > 0) res.status = 503;
            else res.SetContent("ok", "text/plain");
        });
        server.Start();
    }
    ~ReportUploadThreaded() override {
        // The server stops first because its route uses this fixture's counter.
        server.Stop();
        System::Net::HttpClient::ResetForTests();
        Networking::HttpHelper::ResetForTests();
    }

    // Gives up after 2000 turns, each sleeping at least 1 ms of real time for the network and then
    // stepping a frame.
    bool StepUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 2000 && !condition(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frames.Step();
        }
        return condition();
    }

    std::atomic<int> failuresLeft{0};
    KilnTests::LoopbackHttpServer server;
};

TEST_F(ReportUploadThreaded, RecordsArriveAsQueriesAndAreRetriedWithTheSameNumber) {
    failuresLeft = 1;
    KilnEngine::Ref<ReportManager> manager = ManagerBuilder::Get<ReportManager>();
    manager->set_ReportUrl(server.Url("/log?project=p1"));
    manager->DoCustomLog("hello & welcome");

    ASSERT_TRUE(StepUntil([&] { return server.RequestCount("/log") >= 2; }));
    std::vector<KilnTests::HttpRequest> requests = server.Requests();
    ASSERT_GE(requests.size(), 2u);
    // Equal query strings mean that number and data are both unchanged in the retry.
    EXPECT_EQ(requests[0].query, requests[1].query);
    auto params = requests[0].QueryParams();
    EXPECT_EQ(params["project"], "p1");
    EXPECT_EQ(params["no"], "1");
    EXPECT_EQ(params["msg_tag"], ReportManager::CLIENT_PROCEDURE_MSG_TAG);
    System::Json::ordered_json data = System::Json::ParseValue(params["data"]);
    EXPECT_EQ(data["procedure_id"], "customlog");
    // The ampersand of the message arrives as an underscore.
    EXPECT_NE(params["data"].find("hello _ welcome"), std::string::npos);

    // The server can count the second request before the client has handled its answer, so the
    // queues are awaited too. The two further seconds of frames would expose a third send.
    ASSERT_TRUE(StepUntil([&] { return manager->QueuedCount() == 0 && manager->SendingCount() == 0; }));
    frames.StepSeconds(2.0);
    EXPECT_EQ(server.RequestCount("/log"), 2u);
}

} // namespace
