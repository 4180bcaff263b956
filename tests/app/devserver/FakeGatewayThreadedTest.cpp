// The dev server over TLS and the fake gateway on it, driven by the engine's
// own web requests (which verify the made-up CA) on a fake clock.

#include "DevServerTestClient.h"

#include "app/devserver/DevServer.h"
#include "app/devserver/FakeGateway.h"
#include "app/devserver/TlsIdentity.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Hash.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/builtin/CryptoTool.h"
#include "support/ScratchFolder.h"
#include "support/StepFramesUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace App::DevServer;
using KilnEngine::Networking::WebRequest;
using KilnEngine::Networking::WebRequestResult;
using Json = nlohmann::ordered_json;

// Sends real HTTPS requests to a loopback server and checks both ends: the answer the client got
// and the counters or records the gateway kept. The fixture builds a new certificate, gateway and
// server for each test. Post steps engine frames until its request is done and packs the outcome
// into an Answer; Api adds a JSON body and the usual headers on top of Post. The trusted CA file
// is static state of WebRequest, so it is set up and reset around each fixture test. The last test
// does without the fixture and speaks raw HTTP to a plain server.
constexpr const char* kBearer = "dev-bearer-token";
constexpr const char* kLogKey = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kDevice = "device-0001";

// Plain copies of what a finished request held, so a test can keep several answers side by side.
struct Answer {
    WebRequestResult result = WebRequestResult::InProgress;
    long status = 0;
    std::string body;
    std::string traceId;
    std::string gwCode;
    std::string error;
    // Parses with exceptions turned off: text that is not JSON gives a discarded value instead of
    // a parse error.
    Json Body() const { return Json::parse(body, nullptr, false); }
};

class FakeGatewayThreaded : public ::testing::Test {
protected:
    // The gateway's routes are installed before Start, so no request can meet the server without
    // them. The CA file from the same TLS set is then given to the client side; without it an
    // HTTPS request fails, as the first test shows.
    void SetUp() override {
        WebRequest::ResetForTests();
        tls = TlsIdentity::MakeLoopback(folder.File("tls"));
        FakeGatewaySettings settings;
        settings.bearerToken = kBearer;
        settings.logGatewayKey = kLogKey;
        gateway = std::make_unique<FakeGateway>(settings);
        DevServerSettings https;
        https.root = folder.Path();
        https.tls = tls;
        server = std::make_unique<DevServer>(https);
        gateway->Install(*server, 0);
        server->Start();
        WebRequest::SetTrustedCaFile(tls.caFile);
    }
    // The server stops while the gateway still exists, because its routes lead into the gateway.
    void TearDown() override {
        server->Stop();
        WebRequest::ResetForTests();
    }

    // The gateway headers a client sends: bearer, nonce, service path.
    static std::map<std::string, std::string> Headers(const std::string& service = FakeGateway::kUserCentreService) {
        // A set the gateway accepts as it stands. The nonce joins the timestamp and the device id,
        // here 1767225600000device-0001; a nonce that ends in another id is answered with 400.
        return {{"Authorization", std::string("Bearer ") + kBearer},
                {"X-Request-Ts", "1767225600000"},
                {"Gw-Nonce", std::string("1767225600000") + kDevice},
                {"sdk-device-id", kDevice},
                {"Api-Gateway-Path", service},
                {"Content-Type", "application/json; charset=utf-8"}};
    }

    // Blocks the test but keeps the engine running, since the request only finishes while frames
    // are stepped. A request still not done at the limit fails the test through EXPECT, as the
    // ASSERT macros need a function that returns void; the answer is filled in either way.
    Answer Post(const std::string& path, const std::string& body, const std::map<std::string, std::string>& headers) {
        auto request = std::make_shared<WebRequest>(server->Url() + path, WebRequest::kMethodPost);
        request->set_uploadHandler(std::make_shared<KilnEngine::Networking::UploadHandlerRaw>(std::string_view(body)));
        request->set_downloadHandler(std::make_shared<KilnEngine::Networking::DownloadHandlerBuffer>());
        for (const auto& [name, value] : headers) request->SetRequestHeader(name, value);
        auto operation = request->SendWebRequest();
        EXPECT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return request->isDone(); }, 3000));
        Answer answer;
        answer.result = request->result();
        answer.status = request->responseCode();
        answer.body = request->downloadHandler()->text();
        answer.traceId = request->GetResponseHeader("Trace-Id");
        answer.gwCode = request->GetResponseHeader("Gw-Code");
        answer.error = request->error();
        return answer;
    }
    // Only the service path varies between callers; the bearer, nonce and device id are the same
    // for each call.
    Answer Api(const std::string& path, const Json& body, const std::string& service = FakeGateway::kUserCentreService) {
        return Post(path, body.dump(), Headers(service));
    }

    // The order of these members carries their lifetimes: they are destroyed from the bottom up,
    // so the server goes before the gateway it calls, and the folder holding the TLS files goes
    // last.
    KilnTests::ScratchFolder folder{"fake-gateway"};
    KilnEngine::FrameDriver frames{0.05f};
    TlsFiles tls;
    std::unique_ptr<FakeGateway> gateway;
    std::unique_ptr<DevServer> server;
};

// Sends the same ping twice, first with the CA file trusted and then without it, so that trust is
// the only difference between the success and the failure.
TEST_F(FakeGatewayThreaded, ServesHttpsUnderTheMadeUpAuthorityOnly) {
    EXPECT_EQ(server->Url().rfind("https://127.0.0.1:", 0), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(tls.keyFile.c_str(), &info), 0);
    // The mask drops the file type bits. 0600 lets only the owner read or write the private key.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Ping goes out without any of the gateway headers, so it must be answered without a bearer or
    // a nonce.
    EXPECT_EQ(Post(FakeGateway::kPingPath, "", {}).status, 200);
    WebRequest::SetTrustedCaFile({});
    const Answer untrusted = Post(FakeGateway::kPingPath, "", {});
    EXPECT_EQ(untrusted.result, WebRequestResult::ConnectionError);
    // Still one: the second ping failed in the TLS handshake and never reached the gateway.
    EXPECT_EQ(gateway->Pings(), 1);
}

// Each case spoils one header of an accepted set, so the refusal can only come from that header.
// The unspoiled request at the end shows that the rest of the set was good.
TEST_F(FakeGatewayThreaded, ApiPathsCheckBearerNonceAndServicePath) {
    const Json body = {{"device_id", kDevice}};
    struct Case {
        const char* what;
        std::string header;
        std::string value;
        long status;
    };
    const std::vector<Case> cases = {
        {"wrong bearer", "Authorization", "Bearer other", 401},
        {"nonce of another device", "Gw-Nonce", "1767225600000other", 400},
        {"wrong service path", "Api-Gateway-Path", "third_part_service", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto headers = Headers();
        headers[c.header] = c.value;
        const Answer answer = Post(FakeGateway::kDeviceLoginPath, body.dump(), headers);
        EXPECT_EQ(answer.status, c.status);
        // These refusals repeat the HTTP status as the code in the JSON body.
        EXPECT_EQ(answer.Body()["code"], c.status);
    }
    EXPECT_EQ(Api(FakeGateway::kDeviceLoginPath, body).status, 200);
    // Three refused requests and one accepted: the counter takes a request whatever its outcome.
    EXPECT_EQ(gateway->State()["requests"][FakeGateway::kDeviceLoginPath], 4);
}

// Follows one user through the sign-in paths and passes tokens on from answer to answer, so the
// order counts: the device sign-in yields the refresh token, and its renewal yields the token that
// the identity step sends.
TEST_F(FakeGatewayThreaded, UserCentreSignsInRenewsAndDecryptsIdentities) {
    const Json device = Api(FakeGateway::kDeviceLoginPath, {{"device_id", kDevice}}).Body();
    ASSERT_EQ(device["code"], 0);
    const std::string uid = device["data"]["uid"];
    // A second sign-in of the same device finds the same user. The tokens of the first answer are
    // still used below, so this call must not make them invalid.
    EXPECT_EQ(Api(FakeGateway::kDeviceLoginPath, {{"device_id", kDevice}}).Body()["data"]["uid"], uid);

    // Channel sign-in with the account token; a wrong token is refused.
    const Json channel = Api(FakeGateway::kChannelLoginPath, {{"third_token", device["data"]["tavren_token"]},
                                                             {"third_uid", uid},
                                                             {"login_type_id", "100"}})
                             .Body();
    EXPECT_EQ(channel["code"], 0);
    // The user counts as new on the first channel sign-in, although the device sign-in has already
    // given out the uid.
    EXPECT_EQ(channel["data"]["new_user_tag"], true);
    EXPECT_EQ(Api(FakeGateway::kChannelLoginPath, {{"third_token", "nope"}, {"third_uid", uid}}).Body()["code"],
              FakeGateway::kCodeBadToken);

    // The refresh token renews once: the old one no longer works.
    const Json fast = Api(FakeGateway::kFastLoginPath, {{"refresh_token", device["data"]["refresh_token"]}}).Body();
    // Ends the test on a refusal, because the lines below read the uid and token out of the data.
    ASSERT_EQ(fast["code"], 0);
    EXPECT_EQ(fast["data"]["uid"], uid);
    EXPECT_NE(fast["data"]["tavren_token"], device["data"]["tavren_token"]);
    EXPECT_EQ(Api(FakeGateway::kFastLoginPath, {{"refresh_token", device["data"]["refresh_token"]}}).Body()["code"],
              FakeGateway::kCodeBadToken);

    // Identity fields encrypted with the published key come out in the clear.
    using Quillon::BrennSDK::Entities::SVImpl::Tools::CryptoTool;
    const std::string key = gateway->PublicKeyBase64();
    // 216 base64 characters are 54 groups of four, so at most 162 bytes of key. The same text goes
    // straight into EncryptWithPublicKey.
    EXPECT_EQ(key.size(), 216u);
    const Json identity = Api(FakeGateway::kIdentityPath, {{"tavren_token", fast["data"]["tavren_token"]},
                                                          {"name", CryptoTool::EncryptWithPublicKey(key, "张三")},
                                                          {"id_card", CryptoTool::EncryptWithPublicKey(key, "110101199003070000")}})
                              .Body();
    EXPECT_EQ(identity["code"], 0);
    // Compares the whole list, so an extra identity fails the test as well as a wrong one.
    EXPECT_EQ(gateway->State()["identities"], Json::parse(R"([{"name":"张三","id_card":"110101199003070000"}])"));
    // The token is the one just accepted, so the refusal comes from the fields: x and y are not
    // encrypted.
    EXPECT_EQ(Api(FakeGateway::kIdentityPath, {{"tavren_token", fast["data"]["tavren_token"]}, {"name", "x"}, {"id_card", "y"}})
                  .Body()["code"],
              FakeGateway::kCodeBadField);

    // Account names: registered once, signed in with the password's MD5.
    const std::string md5 = System::Security::Hash::Md5Hex("secret");
    EXPECT_EQ(Api(FakeGateway::kRegisterPath, {{"account", "kiln"}, {"password", md5}}).Body()["code"], 0);
    EXPECT_EQ(Api(FakeGateway::kRegisterPath, {{"account", "kiln"}, {"password", md5}}).Body()["code"],
              FakeGateway::kCodeAccountExists);
    EXPECT_EQ(Api(FakeGateway::kAccountLoginPath, {{"account", "kiln"}, {"password", md5}}).Body()["code"], 0);
    // The account exists by now, so it is the differing hash that is refused.
    EXPECT_EQ(Api(FakeGateway::kAccountLoginPath, {{"account", "kiln"}, {"password", System::Security::Hash::Md5Hex("x")}})
                  .Body()["code"],
              FakeGateway::kCodeBadPassword);
    // Play time belongs to another service, so the default service path of Api has to be replaced.
    EXPECT_EQ(Api(FakeGateway::kPlayTimePath, {{"account_id", uid}}, FakeGateway::kAntiAddictionService).Body()["data"]["can_still_play"],
              true);
}

TEST_F(FakeGatewayThreaded, ScriptsOverrideAnswersPerPath) {
    // No "times" is given, so this script answers one request and the next one gets the normal
    // answer. The paths in these scripts are spelled out and must match the FakeGateway constants
    // used in the requests.
    gateway->AddScript(FakeGatewayScript::FromJson(Json::parse(
        R"({"path": "/usercenter/client/LoginDevice", "code": 389, "info": "pending", "data": {"tavren_token": "t"}, "trace_id": "trace-7"})")));
    gateway->AddScript(FakeGatewayScript::FromJson(Json::parse(R"({"path": "/ping", "status": 500, "times": 2})")));
    gateway->AddScript(FakeGatewayScript::FromJson(Json::parse(R"({"path": "/usercenter/client/FastLogin", "drop": true, "times": 0})")));

    const Answer scripted = Api(FakeGateway::kDeviceLoginPath, {{"device_id", kDevice}});
    EXPECT_EQ(scripted.Body()["code"], 389);
    EXPECT_EQ(scripted.Body()["data"]["tavren_token"], "t");
    EXPECT_EQ(scripted.traceId, "trace-7");
    EXPECT_EQ(Api(FakeGateway::kDeviceLoginPath, {{"device_id", kDevice}}).Body()["code"], 0); // used up
    EXPECT_EQ(Post(FakeGateway::kPingPath, "", {}).status, 500);
    EXPECT_EQ(Post(FakeGateway::kPingPath, "", {}).status, 500);
    EXPECT_EQ(Post(FakeGateway::kPingPath, "", {}).status, 200);
    EXPECT_EQ(Api(FakeGateway::kFastLoginPath, {{"refresh_token", "r"}}).result, WebRequestResult::ConnectionError);
    // Two scripted failures and one normal answer: a ping answered by a script is counted too.
    EXPECT_EQ(gateway->Pings(), 3);

    gateway->AddScript(FakeGatewayScript::FromJson(
        Json::parse(R"({"path": "/ping", "status": 302, "headers": {"Location": "https://127.0.0.1:9/ping", "client-ip": "10.0.0.7"}})")));
    auto moved = std::make_shared<WebRequest>(server->Url() + FakeGateway::kPingPath, WebRequest::kMethodPost);
    // With no redirects allowed the client reports the 302 itself. Otherwise it would go after the
    // Location, where this test has no server.
    moved->set_redirectLimit(0);
    moved->SendWebRequest();
    ASSERT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return moved->isDone(); }, 3000));
    EXPECT_EQ(moved->responseCode(), 302);
    EXPECT_EQ(moved->GetResponseHeader("Location"), "https://127.0.0.1:9/ping");
    std::vector<std::string> addresses;
    for (const auto& [name, value] : moved->GetResponseHeaderFields())
        if (name == "Client-Ip" || name == "client-ip") addresses.push_back(name + "=" + value);
    // The names differ only in case, and both must survive: the gateway's own address header and
    // the one the script adds. A client that merged names without regard to case would lose one of
    // them.
    EXPECT_EQ(addresses, (std::vector<std::string>{"Client-Ip=127.0.0.1", "client-ip=10.0.0.7"}));

    // Bad scripts are refused while being parsed, before they can reach the gateway: a header name
    // with a space, a path without its leading slash, and a status given as a string.
    EXPECT_THROW(FakeGatewayScript::FromJson(Json::parse(R"({"path": "/ping", "headers": {"Bad Name": "x"}})")),
                 System::FormatException);
    EXPECT_THROW(FakeGatewayScript::FromJson(Json::parse(R"({"path": "ping"})")), System::FormatException);
    EXPECT_THROW(FakeGatewayScript::FromJson(Json::parse(R"({"path": "/ping", "status": "500"})")), System::FormatException);
}

TEST_F(FakeGatewayThreaded, LogGatewayChecksItsKeyAndCountsRecords) {
    const Json upload = {{"msg_tag", "brenn_event"},
                         {"client_info", {{"app_key", "k"}}},
                         {"data_array", Json::array({{{"event_type", "kiln-pc-sdk-login"}, {"event_id", "login_start"}},
                                                     {{"event_type", "kiln-pc-sdk-login"}, {"event_id", "login_success"}}})}};
    // The log path is checked by its own key, so no bearer, nonce or service path is sent.
    const std::map<std::string, std::string> headers = {{"Content-Type", "application/json"}, {"Gw-Key", kLogKey},
                                                        {"Gw-Compress-Type", "NONE"}};
    const Answer accepted = Post(FakeGateway::kLogPath, upload.dump(), headers);
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.gwCode, "1");
    EXPECT_EQ(accepted.Body()["status"], 1);

    auto wrongKey = headers;
    wrongKey["Gw-Key"] = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
    EXPECT_EQ(Post(FakeGateway::kLogPath, upload.dump(), wrongKey).status, 403);

    const Json bigData = {{"msg_tag", "big_data"}, {"data_array", Json::array({{{"msg_tag", "client_open"}}})}};
    gateway->AddScript(FakeGatewayScript::FromJson(Json::parse(R"({"path": "/adtrace.v2/client_event_multiple", "gw_code": "0"})")));
    EXPECT_EQ(Post(FakeGateway::kLogPath, bigData.dump(), headers).gwCode, "0");
    gateway->AddScript(FakeGatewayScript::FromJson(Json::parse(R"({"path": "/adtrace.v2/client_event_multiple", "fail_every": 2, "times": 0})")));
    // The count covers earlier uploads on this path, refused ones included: the fourth is
    // divisible by 2 and fails, the fifth is not and passes.
    EXPECT_EQ(Post(FakeGateway::kLogPath, bigData.dump(), headers).status, 500); // upload 4
    EXPECT_EQ(Post(FakeGateway::kLogPath, bigData.dump(), headers).status, 200);

    const Json state = gateway->State()["log"];
    EXPECT_EQ(state["uploads"], 5);
    // Of the five uploads only the first and the last count as accepted. The others had a wrong
    // key, a scripted gateway code of 0 and a scripted 500.
    EXPECT_EQ(state["accepted"], 2);
    EXPECT_EQ(state["events"]["login_start"], 1);
    EXPECT_EQ(state["records"]["brenn_event"], 2);
    EXPECT_EQ(state["big_data"]["client_open"], 1);
    // Two records from the first upload and one from the last; the refused uploads leave none
    // behind.
    EXPECT_EQ(gateway->LogRecords().size(), 3u);
}

TEST(DevServerExpectContinue, TheBodyIsAskedForOnlyWhenItIsAnnounced) {
    KilnTests::ScratchFolder folder("expect");
    DevServerSettings settings;
    settings.root = folder.Path();
    DevServer server(settings);
    // Echoing the body lets the reply prove that all five announced bytes arrived after the
    // interim answer.
    server.Route("POST", "/echo", [](const HttpRequest& request, HttpResponse& response) { response.SetText(request.body, 200); });
    server.Start();
    DevServerTests::RawConnection connection(server.Port());
    connection.Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n");
    auto interim = connection.Read(true);
    ASSERT_TRUE(interim.has_value());
    // The body is held back until this answer is in. Sending it earlier would not show that the
    // server asked for it.
    EXPECT_EQ(interim->status, 100);
    connection.Send("hello");
    auto reply = connection.Read();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "hello");

    DevServerTests::RawConnection other(server.Port());
    // Here the body follows at once, so the 417 is due to the unknown expectation and not to
    // missing bytes.
    other.Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nExpect: something-else\r\n\r\nhello");
    auto refused = other.Read();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 417);
    server.Stop();
}

} // namespace
