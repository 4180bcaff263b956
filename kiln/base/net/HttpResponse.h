#pragma once
// The outcome of one HttpClient request, as a value.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace System::Net {

enum class HttpFailure {
    None = 0,
    // A response arrived with a status outside 200-299.
    Status,
    // Bad options (URL, method, headers, range): nothing was sent.
    InvalidRequest,
    // Could not reach the server (name, refused, unreachable, TLS).
    Connect,
    ResponseTimeout,
    ReadWriteTimeout,
    // HttpRequestHandle::Abort, or the client shutting down.
    Aborted,
    // The chunk receiver returned false or threw.
    ReceiverStopped,
    BodyTooLarge,
    // Any other failure while the exchange ran.
    Transfer,
};

const char* HttpFailureName(HttpFailure failure);

// Header names compare without regard to case, as HTTP defines them.
struct HeaderNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

using HttpHeaders = std::map<std::string, std::string, HeaderNameLess>;

struct HttpResponse {
    // The exchange completed with a 2xx status.
    bool ok = false;
    // Status of the last response received; -1 when none arrived.
    int statusCode = -1;
    HttpFailure failure = HttpFailure::None;
    // Empty on success; the full failure text otherwise.
    std::string error;
    // Headers of the final response; repeated names are joined with ", ".
    HttpHeaders headers;
    // Whole body (empty when the body was streamed to a chunk receiver).
    std::string body;
    // Body bytes received, streamed or not.
    int64_t bodyBytes = 0;
    // Real milliseconds from Send to the end of the exchange.
    int64_t durationMs = 0;

    // The header's value, or empty.
    std::string GetHeader(std::string_view name) const;
};

} // namespace System::Net
