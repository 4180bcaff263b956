#pragma once
// System::Net::HttpClient: HTTP requests run on the client's transfer thread
// (libcurl's multi interface), for requests sent to an address with the
// real host name in the Host header, byte ranges, separate response and
// read/write time-outs, and abort from any thread.
//
// Completions and chunks run on the transfer thread: keep them short and
// never block in them (post to DelegateManager or a queue of your own).
// Connections are kept and reused per host; at most ConnectionLimitPerHost
// run at once to one host, further requests wait in line for a free one.
// TLS always verifies the peer's certificate and host name.

#include "kiln/base/net/HttpRequestHandle.h"
#include "kiln/base/net/HttpRequestOptions.h"
#include "kiln/base/net/HttpResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace System::Net {

class HttpClient {
public:
    // Simultaneous connections to one host until a setting raises it.
    static constexpr int kDefaultConnectionLimitPerHost = 2;

    using CompletionCallback = std::function<void(HttpResponse)>;
    // Receives the body as it arrives (only for a 2xx response; others are
    // kept whole in the response for their error text); false stops the
    // transfer with HttpFailure::ReceiverStopped.
    using ChunkCallback = std::function<bool(std::span<const uint8_t>)>;

    // Starts the request. onDone (may be empty) runs exactly once on the
    // transfer thread, also for options that can't be sent. With onChunk
    // the body is handed over in pieces and not kept in the response.
    static std::shared_ptr<HttpRequestHandle> Send(HttpRequestOptions options, CompletionCallback onDone,
                                                   ChunkCallback onChunk = {});

    // 1 or more; 0 or less lifts the limit. Applies to requests started
    // from now on as connections free up.
    static void SetConnectionLimitPerHost(int limit);
    static int ConnectionLimitPerHost();

    // Aborts every request (each completes as aborted), stops the transfer
    // thread, drops kept connections and restores the default limit. From a
    // completion or chunk callback it throws InvalidOperationException.
    static void ResetForTests();
};

} // namespace System::Net
