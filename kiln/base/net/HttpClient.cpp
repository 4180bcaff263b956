/*
 * Checks request options, settles where the connection goes and hands the request to the shared
 * transfer loop. Send first wraps options and callbacks in a transfer; Check then normalises and
 * validates the options in place, and Route parses the URL and may rewrite it. Route runs only
 * when Check found nothing, since it relies on a valid Host header. A failed check is recorded in
 * the transfer, which is submitted all the same.
 */
#include "kiln/base/net/HttpClient.h"

#include "kiln/base/net/HostName.h"
#include "kiln/base/net/detail/HttpTransferLoop.h"

#include <algorithm>
#include <cstring>

namespace System::Net {

namespace {

bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also matches the terminator, so without the first test a zero byte would count as a
    // token character.
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// A header value that could end the header line early and start another.
bool HasLineBreak(std::string_view text) {
    // The explicit length 3 keeps the zero byte in the searched set; a plain literal would end
    // before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    HeaderNameLess less;
    return !less(a, b) && !less(b, a);
}

// The name part of a Host header value ("name", "name:port", "[v6]:port").
std::string_view HostHeaderName(std::string_view value) {
    if (value.starts_with('[')) {
        // "[::1]:8080" has its close at 4 and yields "::1". Without a closing bracket the whole
        // value comes back, and Check then refuses it because of the '['.
        const size_t close = value.find(']');
        return close == std::string_view::npos ? value : value.substr(1, close - 1);
    }
    return value.substr(0, value.find(':'));
}

// Normalises the method and checks everything that would otherwise reach
// libcurl malformed. Empty when the options can be sent.
std::string Check(HttpRequestOptions& options) {
    if (options.url.empty()) return "the url is empty";
    if (HasLineBreak(options.url)) return "the url holds a line break";
    // Only these three are put in upper case ("get" becomes "GET"), because later comparisons are
    // exact; other methods keep their spelling.
    for (const char* known : {"GET", "HEAD", "POST"}) {
        if (EqualsNoCase(options.method, known)) options.method = known;
    }
    if (!IsToken(options.method)) return "the method '" + options.method + "' is not a method name";
    if ((options.method == "GET" || options.method == "HEAD") && !options.body.empty()) {
        return "a " + options.method + " request can't carry a body";
    }
    for (const auto& [name, value] : options.headers) {
        if (!IsToken(name)) return "the header name '" + name + "' is not a header token";
        if (HasLineBreak(value)) return "the value of header '" + name + "' holds a line break";
    }
    if (HasLineBreak(options.hostHeader)) return "the Host header holds a line break";
    if (HasLineBreak(options.contentType)) return "the content type holds a line break";
    if (!options.hostHeader.empty() && !HostName::IsValid(HostHeaderName(options.hostHeader))) {
        return "the Host header '" + options.hostHeader + "' names no valid host";
    }
    if (!options.connectToHost.empty()) {
        // The view points into the string being assigned, so it is first copied into a string of
        // its own.
        options.connectToHost = std::string(HostName::Unbracketed(options.connectToHost));
        if (!HostName::IsValid(options.connectToHost)) return "'" + options.connectToHost + "' is not a host address";
    }
    if (options.rangeFrom < -1 || options.rangeTo < -1) return "a range bound is negative";
    // An end needs a start: -1 to 10 and 5 to 4 are refused, while 5 to 5 asks for one byte.
    if (options.rangeTo >= 0 && (options.rangeFrom < 0 || options.rangeTo < options.rangeFrom)) {
        return "the range end lies before its start";
    }
    return {};
}

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string copy(text);
    // curl_url_get hands over its own allocation, which must go back through curl_free once
    // copied.
    curl_free(text);
    return copy;
}

// Checks the URL and, for HTTPS sent to an address with the real name in
// the Host header, moves the name into the URL and the address into
// connectToHost: TLS then checks the certificate against the real name.
std::string Route(HttpRequestOptions& options) {
    CURLU* url = curl_url();
    if (!url) return "out of memory for the url";
    std::string error;
    if (curl_url_set(url, CURLUPART_URL, options.url.c_str(), 0) != CURLUE_OK) {
        error = "the url is malformed";
    } else {
        const std::string scheme = UrlPart(url, CURLUPART_SCHEME);
        const std::string host = UrlPart(url, CURLUPART_HOST);
        if (scheme != "http" && scheme != "https") {
            // An explicit connectToHost wins: the URL is then left as the caller wrote it. Plain
            // HTTP also stays as it is, with only the Host header carrying the name.
            error = "the scheme '" + scheme + "' is not http or https";
        } else if (scheme == "https" && !options.hostHeader.empty() && options.connectToHost.empty()) {
            const std::string name(HostHeaderName(options.hostHeader));
            const std::string address(HostName::Unbracketed(host));
            if (!EqualsNoCase(name, address)) {
                if (curl_url_set(url, CURLUPART_HOST, HostName::Bracketed(name).c_str(), 0) != CURLUE_OK) {
                    error = "the Host header can't stand in the url";
                } else {
                    options.connectToHost = address;
                    options.url = UrlPart(url, CURLUPART_URL);
                }
            }
        }
    }
    curl_url_cleanup(url);
    return error;
}

} // namespace

std::shared_ptr<HttpRequestHandle> HttpClient::Send(HttpRequestOptions options, CompletionCallback onDone,
                                                    ChunkCallback onChunk) {
    detail::HttpTransferLoop& loop = detail::HttpTransferLoop::Instance();
    auto transfer = std::make_shared<detail::HttpTransfer>(std::move(options), std::move(onDone), std::move(onChunk));
    std::string why = Check(transfer->options);
    if (why.empty()) why = Route(transfer->options);
    if (!why.empty()) {
        transfer->invalidFailure = HttpFailure::InvalidRequest;
        transfer->invalidError = "HttpClient.Send, invalid request: " + why + ", url:" + transfer->callerUrl;
    }
    loop.Submit(transfer);
    return std::make_shared<HttpRequestHandle>(std::move(transfer));
}

void HttpClient::SetConnectionLimitPerHost(int limit) {
    detail::HttpTransferLoop::Instance().SetConnectionLimitPerHost(limit);
}

int HttpClient::ConnectionLimitPerHost() {
    return detail::HttpTransferLoop::Instance().ConnectionLimitPerHost();
}

void HttpClient::ResetForTests() {
    detail::HttpTransferLoop& loop = detail::HttpTransferLoop::Instance();
    loop.Shutdown();
    loop.ResetConnectionLimit();
}

} // namespace System::Net
