// The by-URL forms: one attempt of a web-request routine, the result fields
// each kind fills, and StatusCode -1 whatever the server answered.

#include "NetworkingTestSupport.h"

#include "support/LoopbackHttpServer.h"

#include "support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using KilnTests::LoopbackHttpServer;
using Networking::HttpHelper;
using Networking::HttpResult;
using ::testing::HasSubstr;

namespace {

// Runs a loopback server whose /text route echoes the method and body, and a scratch folder for
// downloads. Results are collected over stepped frames, possibly in another order than the
// requests were sent.
class HttpByUrlThreaded : public ClientTests::HttpTest {
protected:
    HttpByUrlThreaded() {
        server.Route("*", "/text", [](const KilnTests::HttpRequest& req, KilnTests::HttpResponse& res) {
            // A GET without a body is answered with "text of GET"; a POST gets "text of POST:"
            // followed by the body as it arrived.
            res.SetContent("text of " + req.method + (req.body.empty() ? "" : ":" + req.body), "text/plain");
        });
        server.Route("*", "/missing", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.status = 404;
            res.SetContent("nope", "text/plain");
        });
        server.Route("GET", "/late", [this](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            // The 200 ms delay lets frames pass while the request runs, so that its measured
            // duration is above zero.
            server.Wait(std::chrono::milliseconds(200));
            res.SetContent("late", "text/plain");
        });
        server.Start();
    }
    ~HttpByUrlThreaded() override { server.Stop(); }

    LoopbackHttpServer server;
    KilnTests::ScratchFolder folder{"http-by-url"};
};

TEST_F(HttpByUrlThreaded, TextCarriesBodySizeDurationAndHostButNoStatus) {
    HttpHelper::GetTextByUrl(server.Url("/late"), Collect(), 1000, 1000);
    // The optional last argument is reported as the result's host in place of the one from the
    // URL; it does not change where the request goes.
    HttpHelper::GetTextByUrl(server.Url("/text"), Collect(), 1000, 1000, "label.example");
    ASSERT_TRUE(StepUntilResults(2));
    // The quick request may overtake the late one although it was sent second, so the results are
    // picked by URL.
    const HttpResult& labelled = results[0].Url == server.Url("/text") ? results[0] : results[1];
    const HttpResult& late = results[0].Url == server.Url("/late") ? results[0] : results[1];

    EXPECT_TRUE(late.OK);
    EXPECT_EQ(late.StatusCode, -1);
    EXPECT_EQ(late.Text, "late");
    EXPECT_EQ(late.Data, std::vector<uint8_t>({'l', 'a', 't', 'e'}));
    EXPECT_EQ(late.Size, 4);
    EXPECT_EQ(late.Host, "127.0.0.1");
    EXPECT_GT(late.DurationMillis, 0); // frames passed on the fake clock while it ran
    EXPECT_EQ(labelled.Host, "label.example");
}

TEST_F(HttpByUrlThreaded, FailuresKeepNoBodyAndNoStatus) {
    HttpHelper::GetTextByUrl(server.Url("/missing"), Collect(), 1000, 1000);
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_FALSE(results[0].OK);
    EXPECT_EQ(results[0].StatusCode, -1);
    // The server did answer, with 404, yet this form reports no connection. Callers can learn the
    // status only from the error text.
    EXPECT_FALSE(results[0].IsNetConnected());
    EXPECT_THAT(results[0].Err, HasSubstr("404"));
    EXPECT_TRUE(results[0].Text.empty());
    EXPECT_TRUE(results[0].Data.empty());
    EXPECT_EQ(results[0].Size, 0);
    EXPECT_EQ(server.RequestCount("/missing"), 1u); // one attempt, no retry
}

TEST_F(HttpByUrlThreaded, EachKindFillsItsFields) {
    const std::string file = folder.Path() + "/got.txt";
    HttpHelper::GetBytesByUrl(server.Url("/text"), Collect(), 1000, 1000);
    // The query changes nothing about the route, but it makes the URL unique, and the URL is how
    // the four results are told apart below.
    HttpHelper::GetFileByUrl(server.Url("/text?f"), file, Collect(), 1000, 1000);
    HttpHelper::PostByUrl(server.Url("/text?p"), "a=1&b=2", Collect(), 1000, 1000);
    HttpHelper::ReportByUrl(server.Url("/text?r"), Collect(), 1000, 1000);
    ASSERT_TRUE(StepUntilResults(4));

    // Returns a reference into the results, so no frames may be stepped while one is in use: a new
    // result could move the others. A missing URL throws and so fails the test.
    auto byUrl = [&](const std::string& url) -> const HttpResult& {
        for (const HttpResult& result : results)
            if (result.Url == url) return result;
        throw std::runtime_error("no result for " + url);
    };
    const HttpResult& bytes = byUrl(server.Url("/text"));
    EXPECT_TRUE(bytes.OK);
    EXPECT_EQ(bytes.Text, "text of GET");
    EXPECT_EQ(bytes.Host, ""); // this kind names no host

    const HttpResult& saved = byUrl(server.Url("/text?f"));
    EXPECT_TRUE(saved.OK) << saved.Err;
    EXPECT_EQ(saved.FilePath, file);
    EXPECT_EQ(saved.Host, "127.0.0.1");
    // The file is read back from disk, because a filled FilePath alone would not prove that the
    // body was written.
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "text of GET");

    const HttpResult& posted = byUrl(server.Url("/text?p"));
    EXPECT_TRUE(posted.OK);
    // Only the start of the echo is checked, so the test leaves open how the form text is encoded
    // on its way.
    EXPECT_THAT(posted.Text, HasSubstr("text of POST:"));
    EXPECT_EQ(posted.Host, "127.0.0.1");

    const HttpResult& reported = byUrl(server.Url("/text?r"));
    EXPECT_TRUE(reported.OK);
    EXPECT_TRUE(reported.Text.empty()); // the answer is not kept
    EXPECT_EQ(reported.StatusCode, -1);
}

TEST_F(HttpByUrlThreaded, FailedUploadsAndTexturesCarryTheirFixedTexts) {
    HttpHelper::UploadBytesByUrl(server.Url("/missing?b"), {1, 2}, Collect(), 1000, 1000);
    // The file is never created, so this upload has nothing to read; the bytes upload beside it
    // fails on the 404 instead. Each kind has its own fixed message.
    HttpHelper::UploadFileByUrl(server.Url("/missing?f"), folder.Path() + "/absent.bin", Collect(), 1000, 1000);
    // The request itself succeeds here, but plain text cannot be decoded as an image, and that
    // alone must turn the result into a failure.
    HttpHelper::GetTextureByUrl(server.Url("/text?t"), "unused", Collect(), 1000, 1000);
    ASSERT_TRUE(StepUntilResults(3));
    for (const HttpResult& result : results) {
        EXPECT_FALSE(result.OK);
        if (result.Url == server.Url("/missing?b")) {
            EXPECT_EQ(result.Err, "Upload Bytes Failed.");
        }
        if (result.Url == server.Url("/missing?f")) {
            EXPECT_EQ(result.Err, "Upload File Failed.");
        }
        if (result.Url == server.Url("/text?t")) {
            EXPECT_EQ(result.Err, "GetTexture Failed."); // not an image
            EXPECT_FALSE(result.Tex2D);
        }
        EXPECT_EQ(result.Host, "127.0.0.1");
    }
}

TEST_F(HttpByUrlThreaded, UploadsSendTheBytesAsTheyAre) {
    // The ampersand would be changed by form encoding. Finding "raw&" on the server shows that the
    // bytes went out untouched.
    HttpHelper::UploadBytesByUrl(server.Url("/text"), {'r', 'a', 'w', '&'}, Collect(), 1000, 1000);
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_TRUE(results[0].OK);
    EXPECT_EQ(results[0].Err, "");
    KilnTests::HttpRequest seen = server.LastRequest();
    EXPECT_EQ(seen.body, "raw&");
    EXPECT_EQ(seen.Header("Content-Type"), "application/octet-stream");
}

} // namespace
