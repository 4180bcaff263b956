#pragma once
// The engine's web request seen as the in-process SDK's IWebRequest, so SDK
// code awaits it through ExtensionMethods::GetAwaiter or AddCompleted:
//
//   auto request = std::make_shared<EngineWebRequest>(WebRequest::Post(url, ""));
//   request->engineRequest()->set_timeout(10);
//   request->SendWebRequest()->AddCompleted([request] { Read(request->text()); });
//
// The send operation keeps the engine request (and this adapter) alive until
// it completes; completion runs on the main thread in a later frame, as the
// engine's request finishes. Main thread only.

#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/tools/WebRequestSendOperation.h"

#include <memory>
#include <string>

namespace KilnEngine::Networking {
class WebRequestAsyncOperation;
}

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

class EngineWebRequest : public IWebRequest, public std::enable_shared_from_this<EngineWebRequest> {
public:
    // Null is System::ArgumentNullException.
    explicit EngineWebRequest(std::shared_ptr<KilnEngine::Networking::WebRequest> request);

    // Sends the engine request (it refuses a second send).
    std::shared_ptr<IWebRequestSendOperation> SendWebRequest() override;
    WebRequestResult result() const override;
    long responseCode() const override;
    std::string error() const override;
    // The download handler's text; "" without one.
    std::string text() const override;

    // The request itself, for what the seam does not carry (headers, set-up).
    const std::shared_ptr<KilnEngine::Networking::WebRequest>& engineRequest() const noexcept { return m_Request; }

    // The engine's result as the SDK numbers it (the same values).
    static WebRequestResult FromEngine(KilnEngine::Networking::WebRequestResult result);

private:
    std::shared_ptr<KilnEngine::Networking::WebRequest> m_Request;
};

class EngineWebRequestSendOperation : public IWebRequestSendOperation {
public:
    EngineWebRequestSendOperation(std::shared_ptr<EngineWebRequest> request,
                                  std::shared_ptr<KilnEngine::Networking::WebRequestAsyncOperation> operation);

    bool isDone() const override;
    void AddCompleted(std::function<void()> handler) override;
    std::shared_ptr<IWebRequest> webRequest() const override { return m_Request; }

private:
    std::shared_ptr<EngineWebRequest> m_Request;
    std::shared_ptr<KilnEngine::Networking::WebRequestAsyncOperation> m_Operation;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
