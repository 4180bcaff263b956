/*
 * Adapts the engine's web request and its asynchronous operation to the SDK's interfaces. The
 * getters read the engine request at the moment of the call and cache nothing, so callers read the
 * outcome after completion.
 */
#include "sdk/core/tools/EngineWebRequest.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

using EngineResult = KilnEngine::Networking::WebRequestResult;

EngineWebRequest::EngineWebRequest(std::shared_ptr<KilnEngine::Networking::WebRequest> request)
    : m_Request(std::move(request)) {
    // Tests the member because the parameter has been moved from. The other methods dereference it
    // unchecked.
    if (!m_Request) throw System::ArgumentNullException("EngineWebRequest: the request is null");
}

WebRequestResult EngineWebRequest::FromEngine(EngineResult result) {
    switch (result) {
    case EngineResult::InProgress: return WebRequestResult::InProgress;
    case EngineResult::Success: return WebRequestResult::Success;
    case EngineResult::ConnectionError: return WebRequestResult::ConnectionError;
    case EngineResult::ProtocolError: return WebRequestResult::ProtocolError;
    case EngineResult::DataProcessingError: return WebRequestResult::DataProcessingError;
    }
    // Reached only by a number outside the enumeration. Without a default label the compiler can
    // warn about an enumerator not handled above.
    return WebRequestResult::DataProcessingError;
}

std::shared_ptr<IWebRequestSendOperation> EngineWebRequest::SendWebRequest() {
    auto operation = m_Request->SendWebRequest();
    // shared_from_this needs the adapter to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr, after the engine request has already been sent.
    return std::make_shared<EngineWebRequestSendOperation>(shared_from_this(), std::move(operation));
}

WebRequestResult EngineWebRequest::result() const { return FromEngine(m_Request->result()); }

long EngineWebRequest::responseCode() const { return m_Request->responseCode(); }

std::string EngineWebRequest::error() const { return m_Request->error(); }

std::string EngineWebRequest::text() const {
    auto handler = m_Request->downloadHandler();
    return handler ? handler->text() : std::string();
}

EngineWebRequestSendOperation::EngineWebRequestSendOperation(
    std::shared_ptr<EngineWebRequest> request, std::shared_ptr<KilnEngine::Networking::WebRequestAsyncOperation> operation)
    : m_Request(std::move(request)), m_Operation(std::move(operation)) {}

bool EngineWebRequestSendOperation::isDone() const { return m_Operation->isDone(); }

void EngineWebRequestSendOperation::AddCompleted(std::function<void()> handler) {
    // An empty handler is dropped here, since calling it at completion would throw
    // std::bad_function_call.
    if (!handler) return;
    // The handler holds the operation (and through it the engine request) and
    // the adapter until it has run: the operation lets go of its handlers then.
    m_Operation->AddCompletedHandler(
        [handler = std::move(handler), operation = m_Operation, request = m_Request](KilnEngine::AsyncOperation&) {
            (void)operation;
            (void)request;
            handler();
        });
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
