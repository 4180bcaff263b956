/*
 * Runs web requests end to end against a loopback server, covering results, bodies, redirects,
 * timeouts, aborts, file output, decoding handlers and coroutines. A test sets up its routes,
 * starts the server, sends a request and then steps engine frames until it is done, since
 * completion is reported from the frame loop. Sending returns an operation that can carry
 * completion handlers or be awaited in a routine. Several tests depend on who still holds a
 * request or its operation, because releasing the last holder aborts it.
 */
#include "WebRequestTestSupport.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/net/DownloadHandlerAssetBundle.h"
#include "kiln/engine/net/DownloadHandlerAudioClip.h"
#include "kiln/engine/net/DownloadHandlerFile.h"
#include "kiln/engine/net/DownloadHandlerTexture.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace KilnEngine;
using namespace KilnEngine::Networking;
using KilnTests::HttpRequest;
using KilnTests::HttpResponse;

namespace {

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Png2x3() {
    // Four bytes for each of the 2 * 3 pixels, 24 in all. The unequal sides reveal a swap of width
    // and height.
    std::vector<uint8_t> rgba(2 * 3 * 4, 0x7F);
    return KilnEngine::detail::PngCodec::Encode(2, 3, rgba);
}

// A 16-bit mono PCM WAV of `samples` silent samples at 8000 Hz.
std::string Wav(uint32_t samples) {
    // WAV numbers are stored lowest byte first: 8000 is 0x1F40 and becomes 40 1F 00 00.
    auto le32 = [](uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    const uint32_t dataSize = samples * 2;
    // The size field leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    std::string wav = "RIFF" + le32(36 + dataSize) + "WAVE";
    // In order: chunk size 16, format 1 (PCM), one channel, 8000 samples a second, 8000 * 2 =
    // 16000 bytes a second, 2 bytes per frame, 16 bits per sample. The rates have to agree with
    // each other if either is changed.
    wav += "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    wav += "data" + le32(dataSize) + std::string(dataSize, '\0');
    return wav;
}

class WebRequestThreaded : public KilnTests::WebRequestTest {
protected:
    void ServeText(const std::string& path, const std::string& body, int status = 200) {
        // Body and status are captured by value, since the route is called long after this method
        // has returned.
        server.Route("*", path, [body, status](const HttpRequest&, HttpResponse& res) {
            res.status = status;
            res.SetContent(body, "text/plain");
            res.SetHeader("X-Kiln-Test", "yes");
        });
    }
};

TEST_F(WebRequestThreaded, GetDeliversBodyStatusAndHeadersInALaterFrame) {
    ServeText("/hello", "hello world");
    server.Start();

    auto request = WebRequest::Get(server.Url("/hello"));
    operation = request->SendWebRequest();
    // Nothing may complete inside the send call itself, so a caller still has time to add its
    // handlers.
    EXPECT_FALSE(request->isDone());
    EXPECT_FALSE(operation->isDone());
    ASSERT_TRUE(StepUntil([&] { return request->isDone(); }));

    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(operation->webRequest(), request);
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->downloadHandler()->text(), "hello world");
    EXPECT_EQ(request->downloadedBytes(), 11u);
    // Lookup ignores case, while the map below is checked with the spelling the server used.
    EXPECT_EQ(request->GetResponseHeader("x-kiln-test"), "yes");
    EXPECT_EQ(request->GetResponseHeaders().count("X-Kiln-Test"), 1u);
    // A missing header reads as an empty string, not as an error.
    EXPECT_EQ(request->GetResponseHeader("Missing"), "");
    EXPECT_EQ(server.LastRequest().method, "GET");
    // A finished request must also leave the list of active ones.
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST_F(WebRequestThreaded, HeaderFieldsAreKeptAsReceived) {
    server.Route("GET", "/ip", [](const HttpRequest&, HttpResponse& res) {
        res.SetContent("{}", "application/json");
        // Written straight into the header list so that two fields differing only in case both go
        // out.
        res.headers.emplace_back("Client-Ip", "10.0.0.1");
        res.headers.emplace_back("client-ip", "10.0.0.2");
    });
    server.Start();
    auto request = WebRequest::Get(server.Url("/ip"));
    ASSERT_TRUE(Run(request));
    std::vector<std::pair<std::string, std::string>> ip;
    // Other response headers are filtered out. What remains must keep its spelling and order,
    // which the merged view can't show.
    for (const auto& field : request->GetResponseHeaderFields())
        if (field.first == "Client-Ip" || field.first == "client-ip") ip.push_back(field);
    EXPECT_EQ(ip, (std::vector<std::pair<std::string, std::string>>{{"Client-Ip", "10.0.0.1"}, {"client-ip", "10.0.0.2"}}));
    // The merged view folds the two names into one.
    EXPECT_EQ(request->GetResponseHeader("CLIENT-IP"), "10.0.0.1, 10.0.0.2");
}

TEST_F(WebRequestThreaded, EveryWayOfFailingEndsWithItsResult) {
    ServeText("/missing", "no such page", 404);
    ServeText("/broken", "server fault", 500);
    server.Route("GET", "/drop", [](const HttpRequest&, HttpResponse& res) { res.drop = true; });
    // The answer promises 1000 bytes and stops after 10. The status line has arrived by then, so
    // the code is 200 although the result is a ConnectionError.
    server.Route("GET", "/cut", [](const HttpRequest&, HttpResponse& res) {
        res.body = std::string(1000, 'x');
        res.truncateAfter = 10;
    });
    server.Start();

    // A row with an empty error text accepts any message, and one with an empty body skips the
    // body check. Code 0 means that no HTTP status was received.
    struct Case {
        std::string url;
        WebRequestResult result;
        long code;
        std::string error; // contained in error()
        std::string body;
    } cases[] = {
        {server.Url("/missing"), WebRequestResult::ProtocolError, 404, "HTTP/1.1 404 Not Found", "no such page"},
        {server.Url("/broken"), WebRequestResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error", "server fault"},
        {server.Url("/drop"), WebRequestResult::ConnectionError, 0, "", ""},
        {server.Url("/cut"), WebRequestResult::ConnectionError, 200, "", ""},
        {ClosedPortUrl(), WebRequestResult::ConnectionError, 0, "", ""},
        {"", WebRequestResult::ConnectionError, 0, "the URL is empty", ""},
        {"gopher://127.0.0.1/x", WebRequestResult::ConnectionError, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url);
        ASSERT_TRUE(Run(request));
        EXPECT_EQ(request->result(), c.result);
        EXPECT_EQ(request->responseCode(), c.code);
        // Needed besides the search below, because searching for an empty string succeeds even in
        // an empty message.
        EXPECT_FALSE(request->error().empty());
        EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
        if (!c.body.empty()) {
            EXPECT_EQ(request->downloadHandler()->text(), c.body);
        }
    }
}

TEST_F(WebRequestThreaded, MethodsSendTheirBodiesAndHeaders) {
    // Echoing the body back shows both directions of the transfer with one route.
    server.SetFallback([](const HttpRequest& req, HttpResponse& res) { res.SetContent("echo:" + req.body, "text/plain"); });
    server.Start();

    auto post = WebRequest::Post(server.Url("/form"), "a=1&b=two+words");
    post->SetRequestHeader("X-Custom", "value 1");
    ASSERT_TRUE(Run(post));
    HttpRequest seen = server.LastRequest();
    EXPECT_EQ(post->result(), WebRequestResult::Success);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "a=1&b=two+words");
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.Header("X-Custom"), "value 1");
    // With an Expect header the client could hold the body back until the server answers with 100
    // Continue.
    EXPECT_FALSE(seen.HasHeader("Expect"));
    EXPECT_EQ(post->downloadHandler()->text(), "echo:a=1&b=two+words");

    auto emptyPost = WebRequest::Post(server.Url("/empty"), "");
    ASSERT_TRUE(Run(emptyPost));
    seen = server.LastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "");
    // An empty POST still has to state its length, but has no content to give a type for.
    EXPECT_EQ(seen.Header("Content-Length"), "0");
    EXPECT_FALSE(seen.HasHeader("Content-Type"));

    // The bytes 0 and 255 show that the body isn't treated as text anywhere on the way.
    auto put = WebRequest::Put(server.Url("/object"), {0, 1, 2, 255}, "application/octet-stream");
    ASSERT_TRUE(Run(put));
    seen = server.LastRequest();
    EXPECT_EQ(seen.method, "PUT");
    // The length is given because the first byte is NUL and would otherwise end the string at
    // once.
    EXPECT_EQ(seen.body, std::string("\x00\x01\x02\xff", 4));
    EXPECT_EQ(seen.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(put->uploadedBytes(), 4u);

    auto head = WebRequest::Head(server.Url("/head"));
    ASSERT_TRUE(Run(head));
    seen = server.LastRequest();
    EXPECT_EQ(seen.method, "HEAD");
    EXPECT_EQ(head->result(), WebRequestResult::Success);
    // The fallback answers "echo:" plus an empty body, 5 characters. A HEAD response reports that
    // length but carries no body, so nothing counts as downloaded.
    EXPECT_EQ(head->GetResponseHeader("Content-Length"), "5");
    EXPECT_EQ(head->downloadedBytes(), 0u);

    // Built through the constructor, a request has no download handler unless one is set. It has
    // to be owned by a shared pointer to be sent.
    auto custom = std::make_shared<WebRequest>(server.Url("/thing"), "DELETE");
    ASSERT_TRUE(Run(custom));
    EXPECT_EQ(server.LastRequest().method, "DELETE");
    EXPECT_EQ(custom->downloadHandler(), nullptr);
}

TEST_F(WebRequestThreaded, AnUploadBodyDisposedInFlightStillGoesOutWhole) {
    server.SetFallback([](const HttpRequest& req, HttpResponse& res) { res.SetContent(std::to_string(req.body.size()), "text/plain"); });
    server.Start();
    const std::vector<uint8_t> body(256 * 1024, 0x5A);
    auto request = WebRequest::Put(server.Url("/big"), body, "application/octet-stream");
    operation = request->SendWebRequest();
    // Called right after sending, before a frame has been stepped. The transfer must therefore
    // hold on to the bytes itself, even though the handler's own data is empty afterwards.
    request->uploadHandler()->Dispose();
    ASSERT_TRUE(StepUntil([&] { return request->isDone(); }));
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(server.LastRequest().body, std::string(body.begin(), body.end()));
    EXPECT_TRUE(request->uploadHandler()->data().empty());
}

TEST_F(WebRequestThreaded, RedirectsAreFollowedLikeABrowserUpToTheLimit) {
    server.Route("*", "/moved", [](const HttpRequest&, HttpResponse& res) {
        res.status = 302;
        res.SetHeader("Location", "/final");
    });
    server.Route("*", "/see-other", [](const HttpRequest&, HttpResponse& res) {
        res.status = 303;
        res.SetHeader("Location", "/final");
    });
    server.Route("*", "/loop", [](const HttpRequest&, HttpResponse& res) {
        res.status = 307;
        res.SetHeader("Location", "/loop");
    });
    // Answers with the method it was called with, which shows what the redirected request was
    // turned into.
    server.Route("*", "/final", [](const HttpRequest& req, HttpResponse& res) { res.SetContent(req.method, "text/plain"); });
    server.Start();

    auto get = WebRequest::Get(server.Url("/moved"));
    ASSERT_TRUE(Run(get));
    EXPECT_EQ(get->responseCode(), 200);
    EXPECT_EQ(get->downloadHandler()->text(), "GET");

    auto post = WebRequest::Post(server.Url("/see-other"), "x=1");
    ASSERT_TRUE(Run(post));
    // After a 303 the POST is repeated as a GET.
    EXPECT_EQ(post->downloadHandler()->text(), "GET");

    auto notFollowed = WebRequest::Get(server.Url("/moved"));
    // With a limit of 0 the redirect itself is the final answer, so its status and Location can be
    // read.
    notFollowed->set_redirectLimit(0);
    ASSERT_TRUE(Run(notFollowed));
    EXPECT_EQ(notFollowed->responseCode(), 302);
    EXPECT_EQ(notFollowed->GetResponseHeader("Location"), "/final");

    auto looping = WebRequest::Get(server.Url("/loop"));
    looping->set_redirectLimit(3);
    ASSERT_TRUE(Run(looping));
    EXPECT_EQ(looping->result(), WebRequestResult::ConnectionError);
    // The first request plus three followed redirects make four; the next redirect exceeds the
    // limit and fails the request.
    EXPECT_EQ(server.RequestCount("/loop"), 4u);
}

TEST_F(WebRequestThreaded, TimeOutEndsASilentServer) {
    server.Route("GET", "/silent", [this](const HttpRequest&, HttpResponse& res) {
        // Holds the answer back far longer than the client's limit of one second.
        server.Wait(std::chrono::seconds(10));
        res.body = "late";
    });
    server.Start();

    auto request = WebRequest::Get(server.Url("/silent"));
    request->set_timeout(1);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run(request));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    // Leaving out the first letter matches both "Timeout" and "timeout".
    EXPECT_NE(request->error().find("imeout"), std::string::npos) << request->error();
    // Well above the one-second limit to allow for slow machines, yet clearly below the server's
    // ten seconds.
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(WebRequestThreaded, AbortAndReleaseEndARequestInFlight) {
    server.Route("GET", "/slow", [this](const HttpRequest&, HttpResponse& res) {
        server.Wait(std::chrono::seconds(10));
        res.body = "late";
    });
    server.Start();

    auto request = WebRequest::Get(server.Url("/slow"));
    int completions = 0;
    operation = request->SendWebRequest();
    operation->AddCompletedHandler([&](AsyncOperation&) { ++completions; });
    // Waits until the server has seen the request, so that the abort hits a transfer really in
    // flight.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount("/slow") == 1; }));
    request->Abort();
    // No frame is stepped in between: Abort finishes the request and runs its handlers before it
    // returns.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->error(), WebRequest::kAbortedError);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    // Aborting a finished request does nothing; the completion count must stay at 1 in later
    // frames too.
    request->Abort();
    frames.Step(3);
    EXPECT_EQ(completions, 1);

    // Nobody holding it any more aborts it too.
    {
        // This pointer is the only holder, as the returned operation is discarded. Leaving the
        // block releases the request and must take it off the active list at once.
        auto dropped = WebRequest::Get(server.Url("/slow"));
        dropped->SendWebRequest();
        EXPECT_EQ(WebRequest::ActiveCount(), 1u);
    }
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);

    // Abort before sending: the send reports it, in a later frame.
    auto early = WebRequest::Get(server.Url("/slow"));
    early->Abort();
    auto earlyOperation = early->SendWebRequest();
    // Even a request known to have failed isn't done when the send returns, so handlers can still
    // be added as usual.
    EXPECT_FALSE(earlyOperation->isDone());
    frames.Step();
    EXPECT_TRUE(earlyOperation->isDone());
    EXPECT_EQ(early->error(), WebRequest::kAbortedError);
}

// A handler may hold its own operation, keeping it alive until it completes.
// A reset that ends requests in flight (or waiting to report) without
// running handlers must drop them, or the operation and all its handlers
// hold are never freed.
TEST_F(WebRequestThreaded, AResetDropsTheHandlersOfUnfinishedRequestsWithoutRunningThem) {
    server.Route("GET", "/slow", [this](const HttpRequest&, HttpResponse& res) {
        server.Wait(std::chrono::seconds(10));
        res.body = "late";
    });
    server.Start();

    int calls = 0;
    // A weak_ptr<void> can watch objects of different types, here the operations and the values
    // their handlers capture.
    std::vector<std::weak_ptr<void>> held;
    // The operation owns the handler and the handler owns the operation, a cycle that only
    // dropping the handler can break. The fixture's operation member is left unset on purpose: it
    // would keep the operation alive and the weak pointers would not expire.
    auto holdItself = [&](const std::shared_ptr<WebRequestAsyncOperation>& sent) {
        auto captured = std::make_shared<int>(0);
        held.push_back(captured);
        held.push_back(sent);
        sent->AddCompletedHandler([sent, captured, &calls](AsyncOperation&) { ++calls; });
    };
    auto inFlight = WebRequest::Get(server.Url("/slow"));
    holdItself(inFlight->SendWebRequest());
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount("/slow") == 1; }));
    auto early = WebRequest::Get(server.Url("/slow"));
    // Gives the second kind of unfinished request: already aborted, but waiting for a later frame
    // to report it.
    early->Abort();
    holdItself(early->SendWebRequest());
    // The test's own pointers go first, so that they can't be what keeps anything alive after the
    // reset.
    inFlight.reset();
    early.reset();

    WebRequest::ResetForTests();
    for (const auto& weak : held) EXPECT_TRUE(weak.expired());
    // Stepping on shows that no completion was left queued to run later.
    frames.Step(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(WebRequestThreaded, FileHandlerWritesOnlyWhatSucceeded) {
    ServeText("/data", "fresh content");
    ServeText("/missing", "error page", 404);
    server.Route("GET", "/cut", [](const HttpRequest&, HttpResponse& res) {
        res.body = std::string(1000, 'x');
        res.truncateAfter = 100;
    });
    server.Start();
    const std::string target = folder.File("out.bin");

    auto ok = WebRequest::Get(server.Url("/data"));
    ok->set_downloadHandler(std::make_shared<DownloadHandlerFile>(target));
    ASSERT_TRUE(Run(ok));
    EXPECT_EQ(ok->result(), WebRequestResult::Success);
    EXPECT_EQ(KilnTests::ScratchFolder::Read(target), "fresh content");
    // The bytes went to the file, so none are kept in memory.
    EXPECT_TRUE(ok->downloadHandler()->data().empty());

    // A failed download leaves the earlier file and no part file behind.
    for (const char* path : {"/missing", "/cut"}) {
        SCOPED_TRACE(path);
        // Aimed at the same file as the successful download, so an early overwrite would show. One
        // route delivers a complete error page, the other breaks off after 100 of 1000 bytes.
        auto failed = WebRequest::Get(server.Url(path));
        failed->set_downloadHandler(std::make_shared<DownloadHandlerFile>(target));
        ASSERT_TRUE(Run(failed));
        EXPECT_NE(failed->result(), WebRequestResult::Success);
        EXPECT_EQ(KilnTests::ScratchFolder::Read(target), "fresh content");
        EXPECT_FALSE(std::filesystem::exists(target + DownloadHandlerFile::kPartSuffix));
    }

    // Append adds to what is there; an error page is never appended.
    for (const char* path : {"/data", "/missing"}) {
        auto append = WebRequest::Get(server.Url(path));
        // The second argument turns on appending.
        append->set_downloadHandler(std::make_shared<DownloadHandlerFile>(target, true));
        ASSERT_TRUE(Run(append));
    }
    // The text stands there twice: once from the first download and once from the append. The 404
    // page added nothing.
    EXPECT_EQ(KilnTests::ScratchFolder::Read(target), "fresh contentfresh content");
}

TEST_F(WebRequestThreaded, DecodingHandlersMakeEngineObjectsOrFailTheRequest) {
    const std::vector<uint8_t> png = Png2x3();
    // The bundle is built in memory and served as raw bytes, so no asset files are needed.
    const std::vector<uint8_t> bundle = AssetBundleWriter("net/test.ab").AddText("Assets/hello.txt", "hi").ToBytes();
    server.Route("GET", "/image.png", [&](const HttpRequest&, HttpResponse& res) { res.body = Text(png); });
    server.Route("GET", "/sound.wav", [](const HttpRequest&, HttpResponse& res) { res.body = Wav(8000); });
    server.Route("GET", "/test.ab", [&](const HttpRequest&, HttpResponse& res) { res.body = Text(bundle); });
    server.Route("GET", "/junk", [](const HttpRequest&, HttpResponse& res) { res.body = "not what you wanted"; });
    server.Start();

    auto texture = WebRequest::Get(server.Url("/image.png"));
    // Passing false asks for a texture whose pixels can't be read back, as checked below.
    texture->set_downloadHandler(std::make_shared<DownloadHandlerTexture>(false));
    ASSERT_TRUE(Run(texture));
    Ref<Texture2D> image = DownloadHandlerTexture::GetContent(*texture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 3);
    EXPECT_FALSE(image->isReadable());

    auto clip = WebRequest::Get(server.Url("/sound.wav"));
    // The clip is named after the address given to the handler, not the one requested:
    // "/sound.wav?v=1" loses its folder and query and becomes "sound.wav".
    clip->set_downloadHandler(std::make_shared<DownloadHandlerAudioClip>(server.Url("/sound.wav?v=1"), AudioType::Wav));
    ASSERT_TRUE(Run(clip));
    Ref<AudioClip> sound = DownloadHandlerAudioClip::GetContent(*clip);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->name(), "sound.wav");
    EXPECT_EQ(sound->frequency(), 8000);
    // 8000 samples at 8000 Hz last one second.
    EXPECT_FLOAT_EQ(sound->length(), 1.0f);

    auto loaded = WebRequest::Get(server.Url("/test.ab"));
    loaded->set_downloadHandler(std::make_shared<DownloadHandlerAssetBundle>(server.Url("/test.ab")));
    ASSERT_TRUE(Run(loaded));
    Ref<AssetBundle> ab = DownloadHandlerAssetBundle::GetContent(*loaded);
    ASSERT_TRUE(ab);
    EXPECT_TRUE(ab->Contains("Assets/hello.txt"));

    // Data a handler can't take: a DataProcessingError and no object.
    std::vector<std::shared_ptr<DownloadHandler>> refusing = {
        std::make_shared<DownloadHandlerTexture>(),
        std::make_shared<DownloadHandlerAudioClip>(server.Url("/junk"), AudioType::OggVorbis),
        std::make_shared<DownloadHandlerAssetBundle>(server.Url("/junk")),
    };
    // The transfer itself succeeds with status 200, so the failure can only come from decoding.
    // Handler and request must report the same message.
    for (const auto& handler : refusing) {
        auto request = WebRequest::Get(server.Url("/junk"));
        request->set_downloadHandler(handler);
        ASSERT_TRUE(Run(request));
        EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError);
        EXPECT_FALSE(request->error().empty());
        EXPECT_EQ(handler->error(), request->error());
    }
    // A request that was never sent and has no texture handler gives an empty reference instead of
    // throwing.
    EXPECT_FALSE(DownloadHandlerTexture::GetContent(*WebRequest::Get("x")));

    // An image refused by status is not decoded.
    auto notFound = WebRequest::Get(server.Url("/nothing.png"));
    notFound->set_downloadHandler(std::make_shared<DownloadHandlerTexture>());
    ASSERT_TRUE(Run(notFound));
    // The status decides before the decoder gets to run; otherwise this would be a
    // DataProcessingError.
    EXPECT_EQ(notFound->result(), WebRequestResult::ProtocolError);
    EXPECT_FALSE(DownloadHandlerTexture::GetContent(*notFound));
}

TEST_F(WebRequestThreaded, FileUrlsReadLocalFiles) {
    // No server is started here, since file URLs are read from disk.
    folder.Write("packaged/version.bin", "1.2.3");
    auto local = WebRequest::Get("file://" + folder.File("packaged/version.bin"));
    ASSERT_TRUE(Run(local));
    EXPECT_EQ(local->result(), WebRequestResult::Success);
    // There is no HTTP status for a file, so success has to be judged by result() and not by the
    // code.
    EXPECT_EQ(local->responseCode(), 0);
    EXPECT_EQ(local->downloadHandler()->text(), "1.2.3");

    auto missing = WebRequest::Get("file://" + folder.File("packaged/none.bin"));
    ASSERT_TRUE(Run(missing));
    EXPECT_EQ(missing->result(), WebRequestResult::ConnectionError);
}

// A behaviour that waits for a request inside a routine.
class Fetcher : public MonoBehaviour {
public:
    // The address is taken by value because the routine outlives the call that starts it; a
    // reference could dangle after the first suspension.
    Routine Fetch(std::string url) {
        auto request = WebRequest::Get(std::move(url));
        // The local request lives in the coroutine's frame and so stays held while the routine is
        // suspended.
        co_await request->SendWebRequest();
        body = request->downloadHandler()->text();
        // Set last, so that a test seeing a frame number here can rely on the body being filled
        // in.
        finishedFrame = Time::frameCount();
    }
    std::string body;
    // -1 means not finished yet, as frame counts start at 0 or above.
    int64_t finishedFrame = -1;
};

TEST_F(WebRequestThreaded, RoutinesAwaitTheOperation) {
    ServeText("/hello", "from a routine");
    server.Start();
    Ref<Fetcher> fetcher = SceneObject::Create("fetcher")->AddComponent<Fetcher>();
    fetcher->StartCoroutine(fetcher->Fetch(server.Url("/hello")));
    // The same frame steps drive both the request and the routine waiting for it.
    ASSERT_TRUE(StepUntil([&] { return fetcher->finishedFrame >= 0; }));
    EXPECT_EQ(fetcher->body, "from a routine");
}

TEST_F(WebRequestThreaded, SentRequestsCantBeChangedOrSentAgain) {
    ServeText("/hello", "x");
    server.Start();
    auto request = WebRequest::Get(server.Url("/hello"));
    ASSERT_TRUE(Run(request));
    // Having finished doesn't make a request reusable; each attempt needs a new one.
    EXPECT_THROW(request->SendWebRequest(), System::InvalidOperationException);
    EXPECT_THROW(request->set_timeout(3), System::InvalidOperationException);
    EXPECT_THROW(request->SetRequestHeader("A", "b"), System::InvalidOperationException);
    request->Dispose();
    EXPECT_TRUE(request->isDisposed());
    // Disposing keeps the outcome readable.
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    // Once disposed, the request reports that first, although it had also been sent already.
    EXPECT_THROW(request->SendWebRequest(), System::ObjectDisposedException);

    // Lives on the stack with no shared pointer owning it. Sending needs shared ownership and
    // refuses with an exception.
    WebRequest unshared("http://127.0.0.1/", "GET");
    EXPECT_THROW(unshared.SendWebRequest(), System::InvalidOperationException);
}

} // namespace
