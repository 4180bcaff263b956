#pragma once
// The operation SendWebRequest returns: completes (AsyncOperation.h) when
// its request has finished, and keeps the request alive while it is held,
// so `co_await WebRequest::Get(url)->SendWebRequest();` works without
// keeping the request elsewhere. Main thread only.

#include "kiln/engine/assets/AsyncOperation.h"
#include "kiln/engine/net/WebRequest.h"

#include <memory>

namespace KilnEngine::Networking {

class WebRequestAsyncOperation : public AsyncOperation {
public:
    explicit WebRequestAsyncOperation(std::shared_ptr<WebRequest> request) : m_Request(std::move(request)) {}

    const std::shared_ptr<WebRequest>& webRequest() const noexcept { return m_Request; }

private:
    std::shared_ptr<WebRequest> m_Request;
};

} // namespace KilnEngine::Networking
