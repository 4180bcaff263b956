// The engine's web request behind the SDK's request seam, against a real
// loopback server: completion in a later frame, results mapped, and the
// request kept alive by its pending operation alone.

#include "sdk/core/tools/EngineWebRequest.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/tools/WebRequestAwaiter.h"
#include "support/LoopbackHttpServer.h"
#include "support/StepFramesUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log;
using KilnEngine::Networking::WebRequest;

class EngineWebRequestThreaded : public ::testing::Test {
protected:
    EngineWebRequestThreaded() { WebRequest::ResetForTests(); }
    // Stopped by hand so that the server is down before the request state is reset; left to its
    // own destructor, it would stop only after this body had run.
    ~EngineWebRequestThreaded() override {
        server.Stop();
        WebRequest::ResetForTests();
    }

    KilnEngine::FrameDriver frames{0.05f};
    KilnTests::LoopbackHttpServer server;
};

TEST_F(EngineWebRequestThreaded, CompletesInALaterFrameWithTheEngineResult) {
    server.Route("GET", "/ok", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        res.SetContent("answer", "text/plain");
    });
    server.Route("GET", "/missing", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        res.status = 404;
        res.SetContent("nope", "text/plain");
    });
    server.Start();

    struct Case {
        std::string path;
        WebRequestResult result;
        long code;
        std::string text;
    };
    // A 404 is still a completed exchange: it maps to ProtocolError, and both the status code and
    // the body stay readable.
    for (const Case& c : {Case{"/ok", WebRequestResult::Success, 200, "answer"},
                          Case{"/missing", WebRequestResult::ProtocolError, 404, "nope"}}) {
        WebRequestResult seen = WebRequestResult::InProgress;
        long code = 0;
        std::string text;
        SCOPED_TRACE(c.path);
        bool completed = false;
        // Watches the request's lifetime without extending it.
        std::weak_ptr<EngineWebRequest> weak;
        std::shared_ptr<IWebRequestSendOperation> operation;
        {
            auto request = std::make_shared<EngineWebRequest>(WebRequest::Get(server.Url(c.path)));
            weak = request;
            operation = request->SendWebRequest();
            // The raw pointer is deliberate: a shared_ptr captured here would itself keep the
            // request alive and spoil the check on who owns it. The values are copied out inside
            // the callback because the request is gone once completion is over.
            operation->AddCompleted([&, raw = request.get()] {
                completed = true;
                seen = raw->result();
                code = raw->responseCode();
                text = raw->text();
            });
        }
        // No frame has been stepped yet, so completion cannot have been reported, however fast the
        // server answers.
        EXPECT_FALSE(completed);
        EXPECT_FALSE(operation->isDone());
        // Only the operation holds the request now.
        operation.reset();
        ASSERT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return completed; }, 2000));
        // Kept until it completed, let go after.
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(seen, c.result);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(EngineWebRequestThreaded, TheAwaiterSeesTheAnswerThroughTheSeam) {
    server.Route("POST", "/echo", [](const KilnTests::HttpRequest& req, KilnTests::HttpResponse& res) {
        res.SetContent(req.body, "text/plain");
    });
    server.Start();
    auto engine = WebRequest::Post(server.Url("/echo"), "a=1");
    auto request = std::make_shared<EngineWebRequest>(engine);
    auto operation = request->SendWebRequest();
    // The awaiter is built from the operation and polled between frames, with no callback added by
    // the test.
    WebRequestAwaiter awaiter = ExtensionMethods::GetAwaiter(operation);
    ASSERT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return awaiter.IsCompleted(); }, 2000));
    // The operation must lead back to the same wrapper object, just as engineRequest() below must
    // return the very engine request that was passed in.
    EXPECT_EQ(operation->webRequest(), request);
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(request->responseCode(), 200);
    // The route sends the body back, so this also shows that the posted text reached the server
    // unchanged.
    EXPECT_EQ(request->text(), "a=1");
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->engineRequest(), engine);
}

} // namespace
