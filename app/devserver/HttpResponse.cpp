/*
 * Builds the text that goes out ahead of a response body: Head writes the status line with the
 * phrase from Reason, then the caller's fields, then the two fields that frame the message.
 */
#include "app/devserver/HttpResponse.h"

namespace App::DevServer {

const char* HttpResponse::Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// Being static, it sees no response object: the content type appears only if `headers` carries it,
// and the length is whatever the caller passes, so it can describe a body that is sent separately.
std::string HttpResponse::Head(int status, const Headers& headers, uint64_t contentLength, bool keepAlive) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    // This empty line ends the head; body bytes must follow directly.
    head += "\r\n";
    return head;
}

} // namespace App::DevServer
