/*
 * Drives the upload manager with two kinds of storage client: a fake store whose uploads the test
 * finishes by hand, and the signed client talking to a loopback server that recomputes each
 * signature. An upload that fails to start calls back inside the call, while a completed one waits
 * in a static queue until the manager component delivers it during a frame. Tests therefore step
 * frames before they read deliveries. The manager, client factory, exception log and request pump
 * keep static state, so the fixture resets it around each test.
 */
#include "FakeObjectStorageClient.h"
#include "WebTestSupport.h"

#include "client/web/ExceptionLog.h"
#include "client/web/OSSManager.h"
#include "client/web/ObjectStorageException.h"
#include "client/web/OssObjectStorageClient.h"
#include "kiln/base/Base64.h"
#include "kiln/base/Hash.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/net/WebRequest.h"

#include <map>
#include <string>
#include <vector>

using namespace KilnEngine;
using KilnTests::HttpRequest;
using KilnTests::HttpResponse;
using Manager::OSSManager;

namespace {

class ExceptionRecorder : public Manager::IExceptionLog {
public:
    void LogException(const std::exception_ptr& error) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Errors.push_back(error);
    }
    // Returns a copy taken under the lock, so the caller can index the result without holding it
    // while another thread logs.
    std::vector<std::exception_ptr> Errors() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Errors;
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::exception_ptr> m_Errors;
};

// (result, frame) of every delivered action.
struct Deliveries {
    // calls and frames grow together: the same index in both describes one delivery.
    std::vector<std::pair<std::string, bool>> calls;
    std::vector<int64_t> frames;

    // The action captures this, so the Deliveries object must outlive every action it hands out.
    // Nothing is locked here, so actions have to run on the thread that steps the frames.
    System::Action<bool> For(std::string name) {
        return [this, name](bool ok) {
            calls.emplace_back(name, ok);
            frames.push_back(Time::frameCount());
        };
    }
};

class OSSManagerFixture : public ClientWebTests::WebTest {
protected:
    // The member initialisers have already run, so errors exists when it is installed. The statics
    // are cleared before Get makes the manager, which therefore starts without results from an
    // earlier test.
    OSSManagerFixture() {
        OSSManager::ResetForTests();
        ObjectStorage::OssObjectStorageClient::ResetForTests();
        Manager::ExceptionLog::Set(errors);
        manager = ManagerBuilder::Get<OSSManager>();
    }
    // A destructor body runs before the members are destroyed, so the statics are reset while
    // delivered and the recorder still exist. The WebTest destructor, which stops the server, runs
    // after this one.
    ~OSSManagerFixture() override {
        ObjectStorage::ObjectStorageClients::Reset();
        Manager::ExceptionLog::Reset();
        KilnEngine::Networking::WebRequest::ResetForTests();
        ObjectStorage::OssObjectStorageClient::ResetForTests();
        OSSManager::ResetForTests();
    }

    // Affects only uploads started after the call, since the manager asks for a new client per
    // upload. Tests that skip it use the real signed client.
    void UseFakeStore() { ObjectStorage::ObjectStorageClients::SetFactory(factory); }

    std::shared_ptr<ExceptionRecorder> errors = std::make_shared<ExceptionRecorder>();
    std::shared_ptr<ClientWebTests::FakeObjectStore> store = std::make_shared<ClientWebTests::FakeObjectStore>();
    // Built from store, so it must stay declared below it: members are initialised in declaration
    // order.
    std::shared_ptr<ClientWebTests::FakeObjectStorageFactory> factory =
        std::make_shared<ClientWebTests::FakeObjectStorageFactory>(store);
    Ref<OSSManager> manager;
    Deliveries delivered;
};

class OSSManagerThreaded : public OSSManagerFixture {};

TEST_F(OSSManagerThreaded, UploadsFinishedInOneFrameAreDeliveredOnePerFrameInFinishingOrder) {
    UseFakeStore();
    manager->PutBytes("oss.example.com", "bucket", "id", "secret", "", {'a'}, "a.txt", delivered.For("a"));
    manager->PutBytes("oss.example.com", "bucket", "id", "secret", "", {'b'}, "b.txt", delivered.For("b"));
    manager->PutObject("oss.example.com", "bucket", "id", "secret", "", "/tmp/c.txt", "c.txt", delivered.For("c"));
    ASSERT_EQ(store->PutCount(), 3u);
    EXPECT_EQ(store->Put(0).bytes, "a");
    // The fake keeps the path it was given, so the file does not have to exist for this test.
    EXPECT_EQ(store->Put(2).localFile, "/tmp/c.txt");
    // One client is made per upload, even though all three name the same endpoint and keys.
    EXPECT_EQ(factory->created, 3);

    // Finishing order is c, a, b while starting order was a, b, c, so delivery in starting order
    // would fail the comparison below. The failed upload takes its turn in the queue like the
    // others.
    store->FinishOnWorker(2, true);
    store->FinishOnWorker(0, false);
    store->FinishOnWorker(1, true);
    // All three uploads have finished, but no frame has run, so the results only count as pending.
    EXPECT_TRUE(delivered.calls.empty());
    EXPECT_EQ(OSSManager::PendingCount(), 3u);

    // Five frames are more than three results need, so the size check also shows that nothing is
    // delivered twice.
    frames.Step(5);
    ASSERT_EQ(delivered.calls.size(), 3u);
    EXPECT_EQ(delivered.calls, (std::vector<std::pair<std::string, bool>>{{"c", true}, {"a", false}, {"b", true}}));
    // Only the spacing is fixed, not the first frame: if c arrives in frame n, a arrives in n+1
    // and b in n+2.
    EXPECT_EQ(delivered.frames[1], delivered.frames[0] + 1);
    EXPECT_EQ(delivered.frames[2], delivered.frames[1] + 1);
    // The failed one went to the exception log.
    ASSERT_EQ(errors->Errors().size(), 1u);
    EXPECT_THROW(std::rethrow_exception(errors->Errors()[0]), ObjectStorage::ObjectStorageException);
}

TEST_F(OSSManagerThreaded, StartFailuresCallBackFalseAtOnceCompletionFailuresInALaterFrame) {
    // The signed client can't read a missing file: false inside the call.
    manager->PutObject("http://127.0.0.1:9", "bucket", "id", "secret", "token", folder.File("missing.log"), "a.log",
                       delivered.For("missing"));
    // No frame has been stepped yet, so this delivery can only have happened inside PutObject. The
    // zero pending count shows it did not pass through the queue.
    ASSERT_EQ(delivered.calls.size(), 1u);
    EXPECT_FALSE(delivered.calls[0].second);
    EXPECT_EQ(OSSManager::PendingCount(), 0u);

    // A store that only finds out at completion: false, later.
    UseFakeStore();
    manager->PutObject("oss.example.com", "bucket", "id", "secret", "", folder.File("missing.log"), "a.log",
                       delivered.For("late"));
    // The count is still 1: the fake accepted the begin without reading the missing file, so the
    // failure has yet to happen.
    EXPECT_EQ(delivered.calls.size(), 1u);
    // Index 0, because the earlier upload went to the signed client and never reached this store.
    store->FinishOnWorker(0, false);
    frames.Step();
    ASSERT_EQ(delivered.calls.size(), 2u);
    EXPECT_EQ(delivered.calls[1], (std::pair<std::string, bool>{"late", false}));

    // Begin refused by the store, and a client that can't be made.
    store->failBegin = true;
    manager->PutBytes("oss.example.com", "bucket", "id", "secret", "", {1}, "b", delivered.For("refused"));
    manager->PutBytes("", "bucket", "id", "secret", "", {1}, "b", delivered.For("no client"));
    ASSERT_EQ(delivered.calls.size(), 4u);
    EXPECT_FALSE(delivered.calls[2].second);
    EXPECT_FALSE(delivered.calls[3].second);
    // Both failing calls went through PutBytes, yet just one of them writes an error with this
    // text.
    EXPECT_EQ(capture.Count(LogType::Error, "OSSManager.PutBytes"), 1u);

    // Null actions are fine on every path.
    manager->PutBytes("", "bucket", "id", "secret", "", {1}, "b", nullptr);
    // Begins work again, so the next null action travels through completion and the queue instead
    // of the immediate failure path.
    store->failBegin = false;
    manager->PutBytes("oss.example.com", "bucket", "id", "secret", "", {1}, "b", nullptr);
    // Taking the last put avoids depending on whether refused begins are recorded too.
    store->FinishOnWorker(store->PutCount() - 1, true);
    frames.Step(2);
    EXPECT_EQ(OSSManager::PendingCount(), 0u);
}

// The queue of finished uploads belongs to the class, not to a component, so it survives the
// component being destroyed.
TEST_F(OSSManagerThreaded, FinishedUploadsWaitForAComponent) {
    UseFakeStore();
    manager->PutBytes("oss.example.com", "bucket", "id", "secret", "", {1}, "k", delivered.For("k"));
    // Destroyed between begin and completion, so the result arrives when no component is there to
    // deliver it.
    ManagerBuilder::Destroy<OSSManager>();
    frames.Step();
    store->FinishOnWorker(0, true);
    frames.Step(3);
    EXPECT_TRUE(delivered.calls.empty());
    EXPECT_EQ(OSSManager::PendingCount(), 1u);
    // The new component picks up a result whose upload was started through the old one.
    ManagerBuilder::Get<OSSManager>();
    frames.Step(2);
    ASSERT_EQ(delivered.calls.size(), 1u);
    EXPECT_TRUE(delivered.calls[0].second);
}

TEST_F(OSSManagerThreaded, PolicyExpiresTwoHoursLaterAcrossMidnight) {
    frames.clock().SetUtcMillis(1772407800000); // 2026-03-01 23:30:00.000 UTC
    const std::string policy =
        "{\"expiration\":\"2026-03-02T01:30:00.000Z\",\"conditions\":[[\"content-length-range\",0,1073741824]]}";
    // Comparing the whole encoded text also fixes the field order and spacing of the JSON. Two
    // hours after 23:30 is 01:30, so the day must roll over from the 1st to the 2nd.
    EXPECT_EQ(manager->GetPolicyContent(), System::Base64::Encode(policy));
    // The same instant plus 123 ms, to show that milliseconds carry into the expiry instead of
    // being cut to .000.
    frames.clock().SetUtcMillis(1772407800123);
    const auto decoded = System::Base64::Decode(manager->GetPolicyContent());
    ASSERT_TRUE(decoded);
    EXPECT_NE(std::string(decoded->begin(), decoded->end()).find("\"2026-03-02T01:30:00.123Z\""), std::string::npos);
}

// ---- the signed client against a server that checks the signature ----

class SignedObjectStorageThreaded : public OSSManagerFixture {
protected:
    static constexpr const char* kKeyId = "LTAI-test-key";
    // The log is searched for these exact strings later, so they must stay distinctive enough not
    // to appear there by chance.
    static constexpr const char* kSecret = "very-secret-value-42";
    static constexpr const char* kToken = "security-token-xyz";

    SignedObjectStorageThreaded() {
        // Checks what an object store checks: the body's MD5 and the
        // signature over verb, MD5, type, date, x-oss- headers and resource.
        server.SetFallback([this](const HttpRequest& req, HttpResponse& res) {
            const std::string md5 = System::Base64::Encode(System::Security::Hash::Md5(req.body));
            std::map<std::string, std::string> ossHeaders;
            for (const auto& [name, value] : req.headers) {
                std::string lower = name;
                // The cast to unsigned char matters: std::tolower has undefined behaviour for
                // negative char values.
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // The map sorts by the lowercased name, which gives the header order the signature
                // needs however the client sent them.
                if (lower.rfind("x-oss-", 0) == 0) ossHeaders[lower] = value;
            }
            std::string toSign = req.method + "\n" + req.Header("Content-MD5") + "\n" + req.Header("Content-Type") +
                                 "\n" + req.Header("Date") + "\n";
            for (const auto& [name, value] : ossHeaders) toSign += name + ":" + value + "\n";
            // The endpoint is an IP address, so the bucket is already the first path segment and
            // the decoded path equals the signed resource. The signature covers the plain name,
            // for example a space and not %20.
            toSign += KilnEngine::Networking::WebRequest::UnEscapeURL(req.path);
            const std::string expected =
                std::string("OSS ") + kKeyId + ":" +
                System::Base64::Encode(System::Security::Hash::HmacSha1(std::string_view(kSecret), toSign));
            if (req.method != "PUT" || req.Header("Content-MD5") != md5 || req.Header("Authorization") != expected ||
                req.Header("Date").empty()) {
                // Returns before the store step, so a refused body never shows up in stored.
                res.status = 403;
                res.SetContent("<?xml version=\"1.0\"?><Error><Code>SignatureDoesNotMatch</Code>"
                               "<Message>The request signature we calculated does not match</Message></Error>",
                               "application/xml");
                return;
            }
            std::lock_guard<std::mutex> guard(m_Lock);
            stored[KilnEngine::Networking::WebRequest::UnEscapeURL(req.path)] = req.body;
        });
        // Started only after the handler is set, so no request can arrive before the signature
        // check is in place.
        server.Start();
    }

    std::string Endpoint() const { return server.BaseUrl(); }
    // Takes the decoded /bucket/key resource. The marker for a missing entry keeps "never stored"
    // apart from an object stored with an empty body.
    std::string Stored(const std::string& resource) {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto it = stored.find(resource);
        return it == stored.end() ? std::string("<none>") : it->second;
    }

    std::mutex m_Lock;
    std::map<std::string, std::string> stored;
};

TEST_F(SignedObjectStorageThreaded, SignedPutIsAcceptedAndAWrongSecretRefused) {
    // The key holds a space and a plus sign, two characters that URL escaping easily confuses.
    // Both must come back unchanged for the signature and the stored name to match.
    manager->PutBytes(Endpoint(), "game-logs", kKeyId, kSecret, kToken, {'l', 'o', 'g'}, "logs/2026/a b+c.txt",
                      delivered.For("good"));
    folder.Write("save.dat", "saved game");
    manager->PutObject(Endpoint(), "game-saves", kKeyId, kSecret, "", folder.File("save.dat"), "player/1.dat",
                       delivered.For("file"));
    manager->PutBytes(Endpoint(), "game-logs", kKeyId, "wrong-secret", kToken, {'x'}, "logs/evil.txt",
                      delivered.For("wrong"));
    ASSERT_TRUE(StepUntil([&] { return delivered.calls.size() == 3; }));

    // Keyed by name because the three requests may finish in any order.
    std::map<std::string, bool> outcome(delivered.calls.begin(), delivered.calls.end());
    EXPECT_TRUE(outcome["good"]);
    EXPECT_TRUE(outcome["file"]);
    EXPECT_FALSE(outcome["wrong"]);
    EXPECT_EQ(Stored("/game-logs/logs/2026/a b+c.txt"), "log");
    EXPECT_EQ(Stored("/game-saves/player/1.dat"), "saved game");
    EXPECT_EQ(Stored("/game-logs/logs/evil.txt"), "<none>");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const HttpRequest& request : requests) {
        EXPECT_EQ(request.method, "PUT");
        EXPECT_EQ(request.Header("Content-Type"), "application/octet-stream");
        EXPECT_EQ(request.Header("Authorization").rfind(std::string("OSS ") + kKeyId + ":", 0), 0u);
        // The game-saves upload was given an empty token, so its token header must read as empty;
        // the other two must carry the token.
        EXPECT_EQ(request.Header("x-oss-security-token"), request.path.find("game-saves") != std::string::npos ? "" : kToken);
    }

    ASSERT_EQ(errors->Errors().size(), 1u);
    try {
        std::rethrow_exception(errors->Errors()[0]);
    } catch (const ObjectStorage::ObjectStorageException& error) {
        // The status comes from the handler's 403 and the code from the Code element of its XML
        // body, so this also covers parsing of the error reply.
        EXPECT_EQ(error.StatusCode(), 403);
        EXPECT_EQ(error.ErrorCode(), "SignatureDoesNotMatch");
        const std::string text = error.what();
        EXPECT_NE(text.find("game-logs/logs/evil.txt"), std::string::npos) << text;
        EXPECT_EQ(text.find("wrong-secret"), std::string::npos);
        EXPECT_EQ(text.find(kToken), std::string::npos);
    }
    // Secrets never reach the log.
    EXPECT_FALSE(capture.Contains(kSecret));
    EXPECT_FALSE(capture.Contains("wrong-secret"));
    EXPECT_FALSE(capture.Contains(kToken));
    // The client keeps its own pending count, separate from the manager's, and the refused request
    // must leave it too.
    EXPECT_EQ(ObjectStorage::OssObjectStorageClient::PendingCount(), 0u);
}

TEST_F(SignedObjectStorageThreaded, ObjectsAreAddressedByHostOrByPath) {
    using ObjectStorage::OssObjectStorageClient;
    // A domain endpoint puts the bucket in front of the host, while an IP address or localhost
    // puts it first in the path. Without a scheme https is used, an uppercase scheme is lowered, a
    // trailing slash is dropped and a port is kept.
    struct Case {
        std::string endpoint, url;
    } cases[] = {
        {"oss-cn-hangzhou.aliyuncs.com", "https://my-bucket.oss-cn-hangzhou.aliyuncs.com/dir/a%20b.txt"},
        {"http://oss.example.com:8080/", "http://my-bucket.oss.example.com:8080/dir/a%20b.txt"},
        {"HTTPS://oss.example.com", "https://my-bucket.oss.example.com/dir/a%20b.txt"},
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000/my-bucket/dir/a%20b.txt"},
        {"localhost:9000", "https://localhost:9000/my-bucket/dir/a%20b.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OssObjectStorageClient(c.endpoint, "id", "secret", "").ObjectUrl("my-bucket", "dir/a b.txt"), c.url);

    // Each entry breaks one rule: empty, foreign scheme, no host, a space, a port that is no
    // number, a path, a leading hyphen, a colon without a port. The constructor throws, so no
    // client with a bad endpoint exists.
    for (const char* endpoint : {"", "ftp://oss.example.com", "http://", "oss example.com", "http://a.com:port",
                                 "http://a.com/path", "-bad.com", "a.com:"})
        EXPECT_THROW(OssObjectStorageClient(endpoint, "id", "secret", ""), System::ArgumentException) << endpoint;
    EXPECT_THROW(OssObjectStorageClient("oss.example.com", "", "secret", ""), System::ArgumentException);
    try {
        OssObjectStorageClient("oss.example.com", "id", "", "t0ken");
    } catch (const System::ArgumentException& error) {
        // The complaint about the empty secret must not quote the token passed beside it.
        EXPECT_EQ(std::string(error.what()).find("t0ken"), std::string::npos);
    }

    // Refused names fail at begin, before any request.
    OssObjectStorageClient client(Endpoint(), "id", "secret", "");
    // Buckets are refused for being two characters long, for capitals and for a hyphen at either
    // end; keys for being empty, for a leading slash or backslash and for reaching 1024
    // characters. The failure message cuts the key to 10 characters to stay readable.
    for (auto [bucket, key] : std::vector<std::pair<std::string, std::string>>{
             {"ab", "k"}, {"Upper", "k"}, {"-bucket", "k"}, {"bucket-", "k"}, {"bucket", ""}, {"bucket", "/abs"},
             {"bucket", "\\win"}, {"bucket", std::string(1024, 'k')}})
        EXPECT_THROW(client.BeginPutObject(bucket, key, std::make_shared<std::istringstream>("x"), {}, {}),
                     System::ArgumentException)
            << bucket << "/" << key.substr(0, 10);
    EXPECT_EQ(server.RequestCount(), 0u);
}

} // namespace
