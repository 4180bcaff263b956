#pragma once
// HttpRequest: one HTTP/1.x request as the dev server reads it, and the
// parser of its head (request line and header fields, up to the blank line).
//
// The parser is strict where a sloppy reading could be abused (a path is
// percent-decoded once and must stay a plain absolute path: no NUL, no
// backslash; "." and ".." segments are left for the file mapping to refuse)
// and lenient where clients differ (header names in any case, optional
// spaces around values, a bare LF for CRLF).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace App::DevServer {

struct HttpRequest {
    std::string method;  // as sent: "GET", "HEAD", "POST"
    std::string target;  // as sent: "/client/a.bin?time=1"
    std::string path;    // decoded, without the query: "/client/a.bin"
    std::string query;   // raw text after '?', without it
    std::string version; // "HTTP/1.1" or "HTTP/1.0"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // First value of a header, name compared ignoring case.
    std::optional<std::string> Header(std::string_view name) const;
    // HTTP/1.1 keeps the connection unless "Connection: close"; 1.0 only
    // with "Connection: keep-alive".
    bool KeepAlive() const;
};

struct HttpRequestHead {
    std::optional<HttpRequest> request; // set when the head parsed
    int errorStatus = 0;                // otherwise the status to answer (400, 501, 505)
    std::string error;                  // and why
    uint64_t contentLength = 0;         // body bytes that follow the head
};

class HttpRequestParser {
public:
    // `head` is everything before the blank line that ends it.
    static HttpRequestHead ParseHead(std::string_view head);
    // Percent-decoding of a path; nullopt for a bad escape or a NUL.
    static std::optional<std::string> DecodePath(std::string_view raw);
};

} // namespace App::DevServer
