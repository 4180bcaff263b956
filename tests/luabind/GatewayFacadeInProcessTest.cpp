// The gateway facade over the in-process registry, reached through the
// process-wide manager source, against the fake gateway of kiln-devserver
// over TLS loopback: a forwarded request reaches the gateway with the
// caller's and the gateway's headers, and every outcome answers the script's
// callback once, on the main thread, in a later frame.

#include "InProcessFacadeFixture.h"

#include "sdk/facades/SdkGatewayService.h"

#include "sdk/core/errors/GatewayError.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace LoginTestSupport;
using Quillon::BrennSDK::Native::Server::Sverror::GatewayError;

constexpr const char* kPlayTimePath = "/game/IsUserAllowToPlay";
constexpr const char* kPlayTimeService = "anti_addiction";

struct Answer {
    int code = 0;
    int subCode = 0;
    std::optional<std::string> body;
    bool onMainThread = false;
};

class GatewayFacadeInProcessThreaded : public BindingTests::InProcessFacadeFixture {
protected:
    // An ASSERT that fails in the base SetUp or in StartFacades returns from that function alone,
    // so the state is tested again after each of them. The facade is looked up last because
    // StartFacades is what installs the manager source behind it.
    void SetUp() override {
        InProcessFacadeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        StartFacades();
        if (HasFatalFailure()) return;
        facade = Marlo::MarloSdk::Instance()->GetSdkService<Marlo::SdkGatewayService>();
        ASSERT_NE(facade, nullptr);
    }
    void TearDown() override {
        // The facade is let go before the base resets the SDK instance and the manager source it
        // was obtained from.
        facade.reset();
        InProcessFacadeFixture::TearDown();
    }

    // Forwards one request through the facade and steps until it is answered.
    std::vector<Answer> Distribute(const std::string& body, const std::string& header, const std::string& httpPath,
                                   const std::string& servicePath) {
        // The callback holds its own share of the vector, so an answer that comes after the wait
        // has given up still writes to live memory.
        auto answers = std::make_shared<std::vector<Answer>>();
        facade->Distribute(body, header, httpPath, false, servicePath,
                           Marlo::SdkGatewayService::DistributeCallback(
                               [answers](int code, int subCode, std::optional<std::string> response) {
                                   answers->push_back({code, subCode, std::move(response),
                                                       System::Threading::MainThread::IsMainThread()});
                               }));
        // A non-void function cannot use ASSERT. On a timeout the vector comes back empty, and the
        // callers' size check stops them before front().
        EXPECT_TRUE(StepUntil([&] { return !answers->empty(); })) << "no answer";
        // Three more frames give a second, unwanted answer time to arrive; without them the
        // callers' check for exactly one answer would prove little.
        frames.Step(3);
        return *answers;
    }

    std::shared_ptr<Marlo::SdkGatewayService> facade;
};

TEST_F(GatewayFacadeInProcessThreaded, AForwardedRequestReachesTheGatewayAndItsEnvelopeComesBack) {
    const std::vector<Answer> answers =
        Distribute(R"({"account_id":"a-1"})", R"({"X-Game-Tag":"tag-1"})", kPlayTimePath, kPlayTimeService);
    ASSERT_EQ(answers.size(), 1u);
    const Answer& answer = answers.front();
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.subCode, 0);
    EXPECT_TRUE(answer.onMainThread);
    ASSERT_TRUE(answer.body.has_value());
    // The body is the gateway's whole envelope with a code of its own, separate from the code
    // handed to the callback.
    const Json envelope = Json::parse(*answer.body);
    EXPECT_EQ(envelope["code"], 0);
    EXPECT_EQ(envelope["data"]["age"], 30);

    EXPECT_EQ(fake->Requests(kPlayTimePath), 1);
    EXPECT_EQ(LastBody(kPlayTimePath)["account_id"], "a-1");
    const Json headers = fake->State()["last"][kPlayTimePath]["headers"];
    // A missing header reads as an empty string, so it shows up as a plain mismatch, with the
    // headers dumped beside it.
    EXPECT_EQ(headers.value("X-Game-Tag", ""), "tag-1") << headers.dump();
    EXPECT_EQ(headers.value("Api-Gateway-Path", ""), kPlayTimeService);
    EXPECT_EQ(headers.value("Authorization", ""), std::string("Bearer ") + kBearer);
    EXPECT_TRUE(catchLog->Messages().empty());
}

// The gateway's own failures answer (code, subCode, null) and go to the catch
// log only; a path that is not the gateway's own is refused before sending.
TEST_F(GatewayFacadeInProcessThreaded, FailuresAnswerTheGatewaysCodesAndNothingElse) {
    const GatewayError requestFailed = GatewayError::GatewayRequestFailed();
    const GatewayError paramError = GatewayError::GatewayParamError();
    struct Case {
        const char* name;
        std::string script;
        std::string httpPath;
        std::string servicePath;
        int code;
        int subCode;
        // Requests expected at kPlayTimePath: 1 when the failure comes from the gateway, 0 when
        // the facade refuses the path itself.
        int64_t sent;
    };
    // A failure after sending carries the HTTP status as sub code: the scripted 503 gives
    // (requestFailed.Code, 503), the unknown service 404. The two refused paths carry both codes
    // of paramError. The first script spells out the path of kPlayTimePath, so the two must change
    // together.
    const Case cases[] = {
        {"gateway down", R"({"path": "/game/IsUserAllowToPlay", "status": 503})", kPlayTimePath, kPlayTimeService,
         requestFailed.Code, 503, 1},
        {"unknown service path", "", kPlayTimePath, "no_such_service", requestFailed.Code, 404, 1},
        {"path leaving the gateway", "", "/game/../_fake/reset", kPlayTimeService, paramError.Code, paramError.SubCode, 0},
        {"absolute address", "", "https://elsewhere.example/x", kPlayTimeService, paramError.Code, paramError.SubCode, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects its own request count and a single catch-log entry, so the gateway and
        // the log start afresh every time round.
        ASSERT_TRUE(fake->Reset());
        if (!c.script.empty()) {
            ASSERT_TRUE(fake->Script(c.script));
        }
        catchLog->Clear();
        const std::vector<Answer> answers = Distribute(R"({"account_id":"a-1"})", "{}", c.httpPath, c.servicePath);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers.front().code, c.code);
        EXPECT_EQ(answers.front().subCode, c.subCode);
        EXPECT_EQ(answers.front().body, std::nullopt);
        EXPECT_TRUE(answers.front().onMainThread);
        EXPECT_EQ(fake->Requests(kPlayTimePath), c.sent);
        EXPECT_EQ(catchLog->CountContaining("SdkGatewayService.Distribute"), 1u);
    }
    // The loop does not clear sdkLog, so this one check covers the four cases together.
    EXPECT_TRUE(sdkLog.empty()) << "gateway failures are not reported to telemetry";
}

} // namespace
