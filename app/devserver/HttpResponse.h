#pragma once
// HttpResponse: what a dev server route answers, and the status line and
// header block the server writes for it (or for a file it streams).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace App::DevServer {

struct HttpResponse {
    using Headers = std::vector<std::pair<std::string, std::string>>;

    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    Headers headers; // extra fields; Content-Length and Connection are the server's
    int delayMillis = 0; // wait this long before answering (a stop cuts it short)
    bool drop = false;   // close the connection without an answer

    void SetJson(std::string json, int code = 200) {
        status = code;
        contentType = "application/json";
        body = std::move(json);
    }
    void SetText(std::string text, int code) {
        status = code;
        contentType = "text/plain; charset=utf-8";
        body = std::move(text);
    }

    // "Not Found" for 404; "Unknown" for codes the server never sends.
    static const char* Reason(int status);
    // Status line, `headers`, Content-Length, Connection and the blank line.
    static std::string Head(int status, const Headers& headers, uint64_t contentLength, bool keepAlive);
};

} // namespace App::DevServer
