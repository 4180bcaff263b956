/*
 * Posts one batch of log records to a chosen gateway address and turns the HTTP answer into one of
 * two results. The address's outcome callback learns whether the gateway took the request, and the
 * listener gets the parsed answer or an error. SendAsync does the work: it sets up the request,
 * sends it, and judges the answer in a completion callback. Send wraps the same exchange in an
 * awaitable. The outcome is reported before the listener is told, so a listener that starts
 * another upload already finds the gateway's state updated.
 */
#include "sdk/inprocess/log/BigData.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/tools/EngineWebRequest.h"
#include "sdk/core/tools/WebRequestAwaiter.h"
#include "sdk/inprocess/config/SdkSettings.h"
#include "sdk/inprocess/log/LogConfig.h"
#include "sdk/inprocess/net/BoundedDownloadHandler.h"
#include "sdk/inprocess/net/NetworkRequestHelper.h"

#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;

namespace {

std::exception_ptr Failure(const std::string& text) {
    return std::make_exception_ptr(System::InvalidOperationException(text));
}

} // namespace

// The address and data move into the lambda, which owns them for as long as the awaitable lives. A
// second await therefore posts the same data to the same address and does not select a new one.
std::shared_ptr<IAwaitable<LogRespBean>> BigData::Send(Gateway::Choice gateway, LogReqInfo data) {
    return Awaitable::Create<LogRespBean>(
        [gateway = std::move(gateway), data = std::move(data)](std::shared_ptr<IAwaiter<LogRespBean>> listener) {
            SendAsync(gateway, data, listener);
        },
        Awaitable::AwaitableFlags::TryCaught);
}

void BigData::SendAsync(const Gateway::Choice& gateway, const LogReqInfo& data,
                        const std::shared_ptr<IAwaiter<LogRespBean>>& listener) {
    using KilnEngine::Networking::UploadHandlerRaw;
    using KilnEngine::Networking::WebRequest;
    // The flag is shared because report is copied into the completion callback. With a plain
    // captured bool each copy would keep its own flag, and one exchange could report twice.
    auto reported = std::make_shared<bool>(false);
    auto report = [reported, callback = gateway.second](bool ok) {
        // The first outcome stands. If the answer's JSON fails to parse after report(true), the
        // report(false) in the catch block does nothing and the address still counts as good.
        if (*reported) return;
        *reported = true;
        if (callback) callback(ok);
    };
    try {
        auto engine = std::make_shared<WebRequest>(gateway.first, WebRequest::kMethodPost);
        const std::string body = System::Json::Serialize(data);
        engine->set_uploadHandler(std::make_shared<UploadHandlerRaw>(std::string_view(body)));
        engine->set_downloadHandler(std::make_shared<Net::BoundedDownloadHandler>(Net::NetworkRequestHelper::kMaxAnswerBytes));
        engine->SetRequestHeader("Content-Type", "application/json");
        engine->SetRequestHeader("Gw-Key", SdkSettings::Current().LogGatewayKey);
        engine->SetRequestHeader("Gw-Compress-Type", "NONE");
        engine->set_timeout(LogConfig::UploadTimeoutSeconds);
        engine->set_redirectLimit(0);
        auto web = std::make_shared<Log::EngineWebRequest>(engine);
        auto operation = web->SendWebRequest();
        ExtensionMethods::GetAwaiter(operation).OnCompleted([web, listener, report] {
            const auto& answer = web->engineRequest();
            try {
                const long status = answer->responseCode();
                // Both checks must pass: the request itself succeeded and the status lies in 200
                // to 299. A 204 goes on to the header check, while a 302 ends here as a failure.
                if (web->result() != WebRequestResult::Success || status < 200 || status > 299) {
                    report(false);
                    answer->Dispose();
                    return listener->OnError(Failure("Log upload failed: HTTP status code " + std::to_string(status)));
                }
                const std::string gwCode = answer->GetResponseHeader(kGwCodeHeader);
                if (gwCode != "1") {
                    report(false);
                    answer->Dispose();
                    return listener->OnError(Failure("Log upload failed: Gw-Code " + gwCode));
                }
                report(true);
                // The text is copied out before Dispose, because the answer must not be read once
                // the request is disposed.
                const std::string text = web->text();
                answer->Dispose();
                listener->OnSuccess(System::Json::Parse<LogRespBean>(text));
            } catch (...) {
                report(false);
                answer->Dispose();
                listener->OnError(Failure("Log upload Exception: " + System::DescribeException(std::current_exception())));
            }
        });
    } catch (...) {
        // A failure while the request is being set up or sent also counts against the address, and
        // it reaches the listener as an error instead of an exception.
        report(false);
        listener->OnError(Failure("Log upload Exception: " + System::DescribeException(std::current_exception())));
    }
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
