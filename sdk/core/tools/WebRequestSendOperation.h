#pragma once
// The part of the engine's web request that the in-process SDK awaits: a
// request is sent once, its send operation raises a completion event when the
// request has finished (on the main thread), and the request then holds the
// result. The engine's web request implements these.

#include <functional>
#include <memory>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

enum class WebRequestResult { InProgress = 0, Success = 1, ConnectionError = 2, ProtocolError = 3, DataProcessingError = 4 };

class IWebRequestSendOperation;

class IWebRequest {
public:
    virtual ~IWebRequest() = default;

    virtual std::shared_ptr<IWebRequestSendOperation> SendWebRequest() = 0;

    virtual WebRequestResult result() const = 0;
    // HTTP status, 0 while none has arrived.
    virtual long responseCode() const = 0;
    // Failure text; empty on success.
    virtual std::string error() const = 0;
    // Body received so far.
    virtual std::string text() const = 0;
};

class IWebRequestSendOperation {
public:
    virtual ~IWebRequestSendOperation() = default;

    virtual bool isDone() const = 0;
    // Adds a completion handler. Handlers run once, when the request has
    // finished; a handler added after that runs at once, inside this call.
    virtual void AddCompleted(std::function<void()> handler) = 0;
    virtual std::shared_ptr<IWebRequest> webRequest() const = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
