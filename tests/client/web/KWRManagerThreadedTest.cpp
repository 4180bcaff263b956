/*
 * Sends requests through the manager to a loopback server and checks both ends: what the callback
 * got and what the server saw. A test starts a call, steps frames until its callback has run, then
 * often steps a few more to catch a second callback or a late attempt. The last two numbers of a
 * call are the number of attempts and the pause between them in milliseconds of game time.
 */
#include "WebTestSupport.h"

#include "client/web/KWRManager.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/PngCodec.h"

#include <atomic>
#include <climits>
#include <filesystem>

using namespace KilnEngine;
using namespace KilnEngine::Networking;
using KilnTests::HttpRequest;
using KilnTests::HttpResponse;
using Manager::KWRManager;

namespace {

// What a callback saw of the request (it is disposed right after).
struct Seen {
    int calls = 0;
    bool hadRequest = false;
    bool done = false;
    WebRequestResult result = WebRequestResult::InProgress;
    std::string error;
    std::string text;
    long code = 0;
    // Starts at -1 because 0 is a valid outcome: 400 and 600 ms give a timeout of 0.
    int timeout = -1;
    double gameTime = -1;
};

// Copies the values out while the request is still usable. The callback holds a reference to seen,
// which must therefore outlive the request. A null request is counted too, and hadRequest then
// stays false.
KWRManager::RequestCallback Record(Seen& seen) {
    return [&seen](std::shared_ptr<WebRequest> request) {
        ++seen.calls;
        seen.hadRequest = request != nullptr;
        if (!request) return;
        seen.done = request->isDone();
        seen.result = request->result();
        seen.error = request->error();
        seen.code = request->responseCode();
        seen.timeout = request->timeout();
        seen.gameTime = Time::timeAsDouble();
        // A request may come without a download handler; the text then stays empty.
        if (request->downloadHandler()) seen.text = request->downloadHandler()->text();
    };
}

class KWRManagerThreaded : public ClientWebTests::WebTest {
protected:
    KWRManagerThreaded() {
        manager = ManagerBuilder::Get<KWRManager>();
        // /flaky fails until its counter reaches `failuresBeforeSuccess`.
        server.Route("GET", "/flaky", [this](const HttpRequest&, HttpResponse& res) {
            // fetch_add returns the count before this call: with two failures set, calls 0 and 1
            // get status 500 and call 2 gets the answer.
            if (flakyCalls.fetch_add(1) < failuresBeforeSuccess) {
                res.status = 500;
                res.SetContent("try again", "text/plain");
            } else {
                res.SetContent("ok", "text/plain");
            }
        });
        server.Route("GET", "/fail", [](const HttpRequest&, HttpResponse& res) {
            res.status = 500;
            res.SetContent("always failing", "text/plain");
        });
        server.Route("GET", "/hello", [](const HttpRequest&, HttpResponse& res) { res.SetContent("hello", "text/plain"); });
        // Answers paths without a route of their own, such as /post, with the body they sent, so a
        // test can check the body in the callback as well.
        server.SetFallback([](const HttpRequest& req, HttpResponse& res) { res.SetContent("echo:" + req.body, "text/plain"); });
        server.Start();
    }

    Ref<KWRManager> manager;
    std::atomic<int> flakyCalls{0};
    // A plain int that the handler reads too, so tests set it before they send the request.
    int failuresBeforeSuccess = 2;
};

// The two limits are added and cut to whole seconds, and the sum must exceed one second to count:
// 1500 + 499 = 1999 ms gives 1, while exactly 1000 ms gives 0.
TEST_F(KWRManagerThreaded, GetSetsTheCredentialsHeaderAndTheSummedTimeOut) {
    struct Case {
        int requestMs, readWriteMs, seconds;
    } cases[] = {{400, 600, 0}, {1500, 499, 1}, {4000, 6000, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requestMs + c.readWriteMs);
        Seen seen;
        manager->Get(server.Url("/hello"), Record(seen), c.requestMs, c.readWriteMs, 1, 0);
        ASSERT_TRUE(StepUntil([&] { return seen.calls > 0; }));
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.timeout, c.seconds);
        EXPECT_EQ(seen.result, WebRequestResult::Success);
        EXPECT_EQ(seen.text, "hello");
        EXPECT_EQ(server.LastRequest().Header("withCredentials"), "true");
    }
}

// The count is the total of attempts, not of repeats after the first: 3 means three requests. With
// 0 or -1 the attempts go on until one succeeds, so five failures take six requests. In the last
// row both attempts fail, although a third would have been answered.
TEST_F(KWRManagerThreaded, AttemptsStopAtTheCountOrAtTheFirstSuccess) {
    struct Case {
        const char* path;
        int retryCount;
        int failures;     // of /flaky before it answers
        size_t requests;  // that reach the server
        WebRequestResult result;
    } cases[] = {
        {"/fail", 1, 0, 1, WebRequestResult::ProtocolError},
        {"/fail", 3, 0, 3, WebRequestResult::ProtocolError},
        {"/flaky", 10, 2, 3, WebRequestResult::Success},
        {"/flaky", 0, 5, 6, WebRequestResult::Success},
        {"/flaky", -1, 1, 2, WebRequestResult::Success},
        {"/flaky", 2, 2, 2, WebRequestResult::ProtocolError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " x" + std::to_string(c.retryCount));
        flakyCalls = 0;
        failuresBeforeSuccess = c.failures;
        // The server goes on counting across the rows, so only the difference belongs to this row.
        const size_t before = server.RequestCount(c.path);
        Seen seen;
        manager->Get(server.Url(c.path), Record(seen), 4000, 6000, c.retryCount, 0);
        ASSERT_TRUE(StepUntil([&] { return seen.calls > 0; }));
        // Leaves room for a surplus callback or request to show up before the counts are compared.
        frames.Step(5);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(server.RequestCount(c.path) - before, c.requests);
        EXPECT_EQ(seen.result, c.result);
        EXPECT_EQ(seen.code, c.result == WebRequestResult::Success ? 200 : 500);
    }
}

TEST_F(KWRManagerThreaded, TenAttemptsASecondApartAgainstADeadAddressCallBackOnceAfterTheLast) {
    // Starting and stopping a server yields a loopback address with a port nobody listens on any
    // more, so connecting fails without any outside host.
    const std::string dead = [] {
        KilnTests::LoopbackHttpServer probe;
        probe.Start();
        const std::string url = probe.Url("/gone");
        probe.Stop();
        return url;
    }();
    Seen seen;
    const double start = Time::timeAsDouble();
    manager->Get(dead, Record(seen), 5000, 6000, 10, 1000);
    ASSERT_TRUE(StepUntil([&] { return seen.calls > 0; }));
    // Thirty frames are three seconds of game time, more than the one-second pause, so another
    // attempt would have had time to start.
    frames.Step(30);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.result, WebRequestResult::ConnectionError);
    EXPECT_FALSE(seen.error.empty());
    // Nine pauses of one second of game time lie between the ten attempts.
    EXPECT_GE(seen.gameTime - start, 9.0 - 1e-3);
    // A loose upper limit, because the frames spent waiting for each refused connection add to the
    // nine seconds of pauses.
    EXPECT_LT(seen.gameTime - start, 30.0);
}

// One failure and a pause of 1000 ms put the manager into its wait between two attempts, which is
// where time gets frozen.
TEST_F(KWRManagerThreaded, PausesAreGameTimeAndStandStillWhenTimeIsFrozen) {
    failuresBeforeSuccess = 1;
    Seen seen;
    manager->Get(server.Url("/flaky"), Record(seen), 0, 0, 5, 1000);
    // Waits until the first attempt has reached the server; freezing earlier would not test the
    // pause.
    ASSERT_TRUE(StepUntil([&] { return flakyCalls == 1; }));
    Time::set_timeScale(0.0f);
    frames.Step(50); // five seconds of real time, no game time
    EXPECT_EQ(flakyCalls, 1);
    EXPECT_EQ(seen.calls, 0);
    // Once time runs again the pause ends and the second attempt succeeds, which makes two
    // requests in total.
    Time::set_timeScale(1.0f);
    ASSERT_TRUE(StepUntil([&] { return seen.calls > 0; }));
    EXPECT_EQ(seen.result, WebRequestResult::Success);
    EXPECT_EQ(flakyCalls, 2);
}

TEST_F(KWRManagerThreaded, ObjectKindsGiveTheirObjectOrNull) {
    // Four by four pixels of four bytes each, 64 bytes in all.
    std::vector<uint8_t> rgba(4 * 4 * 4, 0x40);
    const std::vector<uint8_t> png = KilnEngine::detail::PngCodec::Encode(4, 4, rgba);
    const std::vector<uint8_t> bundle = AssetBundleWriter("web/ui.ab").AddText("Assets/ui.txt", "ui").ToBytes();
    // The handler runs after this line, so it holds its own copy of the bytes.
    server.Route("GET", "/logo.png", [png](const HttpRequest&, HttpResponse& res) { res.body.assign(png.begin(), png.end()); });
    server.Route("GET", "/ui.ab", [bundle](const HttpRequest&, HttpResponse& res) {
        res.body.assign(bundle.begin(), bundle.end());
    });

    int calls = 0;
    Ref<Texture2D> texture;
    manager->GetTexture(server.Url("/logo.png"), [&](Ref<Texture2D> t) { ++calls; texture = t; }, 4000, 6000, 1, 0);
    Ref<AssetBundle> loaded;
    manager->GetAssetBundle(server.Url("/ui.ab"), [&](Ref<AssetBundle> b) { ++calls; loaded = b; }, 4000, 6000, 1, 0);
    // Both loads run at the same time and share the counter, so nothing here depends on which ends
    // first.
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_TRUE(texture->isReadable());
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->Contains("Assets/ui.txt"));

    // Missing (404) after the last attempt: null, one callback each.
    calls = 0;
    // The flags start as false, so a callback that never comes fails the test just like one that
    // brings an object.
    bool bundleNull = false, textureNull = false, clipNull = false;
    manager->GetAssetBundle(server.Url("/missing.ab"), [&](Ref<AssetBundle> b) { ++calls; bundleNull = !b; }, 0, 0, 2, 0);
    // The server answers "hello" with success, but that is neither an image nor a sound, so the
    // callbacks of this call and the next get null.
    manager->GetTexture(server.Url("/hello"), [&](Ref<Texture2D> t) { ++calls; textureNull = !t; }, 0, 0, 1, 0);
    manager->GetAudioClip(server.Url("/hello"), [&](Ref<AudioClip> c) { ++calls; clipNull = !c; }, AudioType::OggVorbis,
                          0, 0, 1, 0);
    ASSERT_TRUE(StepUntil([&] { return calls == 3; }));
    frames.Step(5);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(bundleNull);
    EXPECT_TRUE(textureNull);
    EXPECT_TRUE(clipNull);
    EXPECT_EQ(server.RequestCount("/missing.ab"), 2u);
}

TEST_F(KWRManagerThreaded, DownloadFileToABadPathCallsBackOnceWithTheUnsentRequest) {
    const std::string badPath = folder.File("no/such/folder/file.zip");
    const std::string url = server.Url("/hello");
    Seen seen;
    // Five attempts are allowed, yet the file can't be opened and no attempt is made. The thirty
    // frames after it are far longer than four pauses of 100 ms, so a retry would show.
    manager->DownloadFile(url, badPath, Record(seen), 4000, 6000, 5, 100);
    frames.Step(30);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.hadRequest);
    EXPECT_TRUE(seen.done);
    EXPECT_NE(seen.result, WebRequestResult::Success);
    EXPECT_FALSE(seen.error.empty()); // never reads as a success
    EXPECT_EQ(server.RequestCount(), 0u);
    const auto logs = catchLog->Messages();
    ASSERT_EQ(logs.size(), 1u);
    const std::string prefix = "KWRManager.OnDownloadFile, url:" + url + ", path:" + badPath + ", Exception:System.IO.IOException: ";
    // rfind from position 0 tests whether the entry starts with the prefix. The rest is the text
    // of the IO error, which isn't compared.
    EXPECT_EQ(logs[0].rfind(prefix, 0), 0u) << logs[0];

    // A usable path gets the body.
    Seen good;
    const std::string target = folder.File("file.txt");
    manager->DownloadFile(url, target, Record(good), 4000, 6000, 1, 0);
    ASSERT_TRUE(StepUntil([&] { return good.calls > 0; }));
    EXPECT_EQ(good.result, WebRequestResult::Success);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(target), "hello");
}

// The text is encoded as one value, separators included: = becomes %3D, & becomes %26 and a space
// becomes +. A caller who passes ready key=value pairs doesn't get separate form fields.
TEST_F(KWRManagerThreaded, PostEncodesTheWholeTextAsAForm) {
    Seen seen;
    manager->Post(server.Url("/post"), "a=1&b=x y", Record(seen), 4000, 6000, 1, 0);
    ASSERT_TRUE(StepUntil([&] { return seen.calls > 0; }));
    HttpRequest request = server.LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "a%3D1%26b%3Dx+y");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.text, "echo:a%3D1%26b%3Dx+y");

    // An empty text is still sent as a POST, with a stated length of 0.
    Seen empty;
    manager->Post(server.Url("/post"), "", Record(empty), 4000, 6000, 1, 0);
    ASSERT_TRUE(StepUntil([&] { return empty.calls > 0; }));
    request = server.LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.Header("Content-Length"), "0");
    EXPECT_EQ(empty.result, WebRequestResult::Success);
}

TEST_F(KWRManagerThreaded, UploadsArePutsAndReportTrueOrFalse) {
    server.Route("PUT", "/refuse", [](const HttpRequest&, HttpResponse& res) { res.status = 403; });
    // Gathers the outcomes of all uploads in order, so each step waits for the next size and one
    // comparison checks the whole series.
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };

    manager->Upload(server.Url("/bucket/a.bin"), {1, 2, 3}, record, "application/octet-stream", 4000, 6000, 1, 0);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 1; }));
    HttpRequest request = server.LastRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.body, std::string("\x01\x02\x03", 3));
    EXPECT_EQ(request.Header("Content-Type"), "application/octet-stream");

    // A refusal by the server is retried like other failures: two requests go out, but just one
    // false is reported.
    manager->Upload(server.Url("/refuse"), {1}, record, "application/octet-stream", 4000, 6000, 2, 0);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(server.RequestCount("/refuse"), 2u);

    folder.Write("save.dat", "saved game");
    manager->UploadFile(server.Url("/bucket/save.dat"), folder.File("save.dat"), record, "text/plain", 4000, 6000, 1, 0);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(server.LastRequest().body, "saved game");
    EXPECT_EQ(server.LastRequest().Header("Content-Type"), "text/plain");

    // A file that can't be read: false at once, nothing sent.
    const size_t sent = server.RequestCount();
    // Neither a file that isn't there nor a folder can be read. Both callbacks run inside the
    // call, which is why the results are compared before another frame is stepped.
    manager->UploadFile(server.Url("/bucket/x"), folder.File("missing.dat"), record, "text/plain", 4000, 6000, 1, 0);
    manager->UploadFile(server.Url("/bucket/x"), folder.Path(), record, "text/plain", 4000, 6000, 1, 0);
    EXPECT_EQ(results, (std::vector<bool>{true, false, true, false, false}));
    frames.Step(5);
    EXPECT_EQ(server.RequestCount(), sent);

    // A content type that would inject a header fails the upload, once.
    manager->Upload(server.Url("/bucket/y"), {1}, record, "text/plain\r\nX-Evil: 1", 4000, 6000, 3, 0);
    // No frame has been stepped since the call, so the callback ran inside it, and the three
    // allowed attempts still gave one result.
    EXPECT_EQ(results.size(), 6u);
    EXPECT_FALSE(results.back());
}

TEST_F(KWRManagerThreaded, NullCallbacksStillRunTheRequest) {
    manager->Get(server.Url("/hello"), nullptr, 4000, 6000, 1, 0);
    manager->Upload(server.Url("/up"), {1}, nullptr, "application/octet-stream", 4000, 6000, 1, 0);
    // Without callbacks the test has to watch the counts. The server's count alone isn't enough,
    // as both requests can have arrived while their answers are still under way.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 2 && WebRequest::ActiveCount() == 0; }));
}

// The exception must not reach the code that steps the frames. It ends up in the engine log, the
// callback isn't called again, and the request is released all the same.
TEST_F(KWRManagerThreaded, AThrowingCallbackIsCalledOnceAndLogged) {
    int calls = 0;
    manager->Get(server.Url("/fail"), [&](std::shared_ptr<WebRequest>) {
        ++calls;
        throw System::InvalidOperationException("callback broke");
    }, 4000, 6000, 1, 0);
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    frames.Step(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.Count(LogType::Exception, "callback broke"), 1u);
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST_F(KWRManagerThreaded, DestroyingTheHostAbortsItsRequests) {
    // Holds the answer back, so the request is still open when the manager is destroyed.
    server.Route("GET", "/slow", [this](const HttpRequest&, HttpResponse& res) {
        server.Wait(std::chrono::seconds(10));
        res.body = "late";
    });
    Seen seen;
    manager->Get(server.Url("/slow"), Record(seen), 0, 0, 1, 0);
    // Destroying the host before the request has arrived would not show that a running request is
    // aborted.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount("/slow") == 1; }));
    EXPECT_EQ(WebRequest::ActiveCount(), 1u);
    Object::Destroy(manager);
    // The abort is checked one frame after Destroy, not directly after the call.
    frames.Step();
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    frames.Step(5);
    // An aborted request gets no callback at all, so callers can't count on one to clean up once
    // the host is destroyed.
    EXPECT_EQ(seen.calls, 0);
}

// The sum has to be formed in 64 bits: twice INT_MAX is 4294967294 ms, too large for an int, but
// its 4294967 seconds fit again. A negative sum such as -5000 + 100 gives 0 and not -4.
TEST(KWRManagerTest, TimeOutIsTheSumInWholeSecondsAboveOneSecond) {
    struct Case {
        int requestMs, readWriteMs, seconds;
    } cases[] = {
        {400, 600, 0}, {1500, 499, 1}, {4000, 6000, 10}, {0, 0, 0},       {1001, 0, 1},
        {999, 1, 0},   {5000, 6000, 11}, {-5000, 100, 0}, {INT_MAX, INT_MAX, static_cast<int>((2LL * INT_MAX) / 1000)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KWRManager::TimeoutSeconds(c.requestMs, c.readWriteMs), c.seconds) << c.requestMs << "+" << c.readWriteMs;
}

} // namespace
