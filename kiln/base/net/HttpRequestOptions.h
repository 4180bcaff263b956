#pragma once
// One request of System::Net::HttpClient, as a value.
//
// By address: put the address in the URL and the real name in hostHeader
// (plain HTTP), or keep the real name in the URL and the address in
// connectToHost (HTTPS: the connection goes to the address while TLS still
// checks the certificate against the name in the URL). An HTTPS request
// given an address URL plus a hostHeader is turned into the second form by
// the client, so certificate and host checks never see the bare address.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace System::Net {

struct HttpRequestOptions {
    // Whole bodies larger than this fail instead of exhausting memory;
    // streamed bodies (onChunk) are not limited.
    static constexpr int64_t kDefaultMaxBodyBytes = int64_t{256} * 1024 * 1024;

    std::string url;
    // GET, POST, HEAD, or another method token (PUT, DELETE, ...).
    std::string method = "GET";
    // Extra request headers, sent in order. Names must be header tokens and
    // values must not hold line breaks, or the request fails before sending.
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent as the Host header when not empty.
    std::string hostHeader;
    // Byte range: from rangeFrom (>= 0) to rangeTo (inclusive), or to the
    // end when rangeTo is -1. -1/-1 asks for the whole body.
    int64_t rangeFrom = -1;
    int64_t rangeTo = -1;
    // Time allowed until the response headers arrive (connecting included).
    // 0 or less: no limit.
    int responseTimeoutMs = 0;
    // Time allowed without any byte moving while the body is sent or the
    // response is read. 0 or less: no limit.
    int readWriteTimeoutMs = 0;
    // Request body (any method but GET and HEAD) and its Content-Type.
    std::string body;
    std::string contentType;
    // Address to connect to instead of the URL's host; the URL's name stays
    // the TLS name and the default Host header.
    std::string connectToHost;
    // Trust anchors (PEM) that stand in for the system's store, for servers
    // of a private CA. Verification itself always stays on.
    std::string caCertificatesPem;
    int64_t maxBodyBytes = kDefaultMaxBodyBytes;
};

} // namespace System::Net
