/*
 * Turns the raw text of a request head into either a filled request or an error status with a
 * reason. ParseHead cuts the text into line views, checks the request line, splits and decodes the
 * target, collects the header fields, and last takes the body length from those fields. The first
 * check that fails ends the parse through Fail, so a caller gets a request only when the whole
 * head passed. The body itself is not read here, and no state is kept between calls.
 */
#include "app/devserver/HttpRequest.h"

#include <charconv>

namespace App::DevServer {

namespace {

constexpr int kBadRequest = 400;
constexpr int kNotImplemented = 501;
constexpr int kVersionNotSupported = 505;

// Changes ASCII letters only, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// A carriage return is stripped at the back only; one at the front stays and is then caught by
// HasControl.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == '!' || c == '#' || c == '$' || c == '%' || c == '&' ||
                        c == '\'' || c == '*' || c == '+' || c == '^' || c == '`' || c == '|' || c == '~';
        if (!ok) return false;
    }
    return true;
}

bool HasControl(std::string_view text) {
    for (char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters. Tab is let through.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return true;
    }
    return false;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leaves `request` unset, which is how the caller tells a failure from a parsed head.
HttpRequestHead Fail(int status, std::string why) {
    HttpRequestHead head;
    head.errorStatus = status;
    head.error = std::move(why);
    return head;
}

} // namespace

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

bool HttpRequest::KeepAlive() const {
    const std::optional<std::string> connection = Header("Connection");
    // The whole trimmed value is compared, not a list of options. Any version text other than
    // "HTTP/1.0" takes the line below, where a missing header means keep the connection.
    if (version == "HTTP/1.0") return connection && EqualsIgnoreCase(Trim(*connection), "keep-alive");
    return !connection || !EqualsIgnoreCase(Trim(*connection), "close");
}

std::optional<std::string> HttpRequestParser::DecodePath(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            // Both digits must exist: in "%41" i is 0 and 2 < 3 passes, while "%4" gives 2 >= 2
            // and is refused.
            if (i + 2 >= raw.size()) return std::nullopt;
            const int high = HexValue(raw[i + 1]);
            const int low = HexValue(raw[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            // Steps over the two digits, so decoded output is never decoded again: "%252e" becomes
            // "%2e", not ".".
            i += 2;
        }
        // Tested after decoding, so a raw NUL and "%00" are both refused.
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

HttpRequestHead HttpRequestParser::ParseHead(std::string_view head) {
    // Lines end in CRLF; a bare LF is taken too.
    std::vector<std::string_view> lines;
    size_t start = 0;
    // `<=` lets an empty piece after a final newline count as a line; find then returns npos and
    // the loop breaks. The views point into `head`, so nothing is copied yet.
    while (start <= head.size()) {
        const size_t end = head.find('\n', start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Stray empty lines before the request line are allowed.
    size_t first = 0;
    while (first < lines.size() && lines[first].empty()) ++first;
    if (first >= lines.size()) return Fail(kBadRequest, "empty request");

    const std::string_view requestLine = lines[first];
    const size_t space1 = requestLine.find(' ');
    // When there is no first space the search is skipped, because npos + 1 wraps to 0 and would
    // start over at the beginning.
    const size_t space2 = space1 == std::string_view::npos ? space1 : requestLine.find(' ', space1 + 1);
    // Exactly two spaces are accepted. In "GET /a HTTP/1.1" they sit at 3 and 6, so the target is
    // the 2 characters from 4: "/a".
    if (space2 == std::string_view::npos || requestLine.find(' ', space2 + 1) != std::string_view::npos)
        return Fail(kBadRequest, "malformed request line");
    HttpRequest request;
    request.method = std::string(requestLine.substr(0, space1));
    request.target = std::string(requestLine.substr(space1 + 1, space2 - space1 - 1));
    request.version = std::string(requestLine.substr(space2 + 1));
    if (!IsToken(request.method)) return Fail(kBadRequest, "malformed method");
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") {
        if (request.version.starts_with("HTTP/")) return Fail(kVersionNotSupported, "unsupported HTTP version");
        return Fail(kBadRequest, "malformed HTTP version");
    }
    if (request.target.empty() || request.target.front() != '/' || HasControl(request.target))
        return Fail(kBadRequest, "the target must be an absolute path");

    // The query is cut off before decoding, so an escaped question mark stays in the path:
    // "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1". The query is kept undecoded.
    const size_t question = request.target.find('?');
    const std::string_view rawPath = std::string_view(request.target).substr(0, question);
    if (question != std::string::npos) request.query = request.target.substr(question + 1);
    const std::optional<std::string> path = DecodePath(rawPath);
    if (!path) return Fail(kBadRequest, "bad percent escape in the path");
    // Checked on the decoded path, so "%5C" is refused as well.
    if (path->find('\\') != std::string::npos) return Fail(kBadRequest, "backslash in the path");
    request.path = *path;

    for (size_t i = first + 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) continue;
        if (line.front() == ' ' || line.front() == '\t') return Fail(kBadRequest, "folded header line");
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return Fail(kBadRequest, "header line without ':'");
        const std::string_view name = line.substr(0, colon);
        // A token holds no spaces, so "Name : value" is refused along with an empty name.
        if (!IsToken(name)) return Fail(kBadRequest, "malformed header name");
        const std::string_view value = Trim(line.substr(colon + 1));
        if (HasControl(value)) return Fail(kBadRequest, "control character in a header value");
        request.headers.emplace_back(std::string(name), std::string(value));
    }

    HttpRequestHead result;
    // Mere presence is enough, whatever the value, and it is tested before Content-Length, so a
    // head with both gets 501.
    if (request.Header("Transfer-Encoding")) return Fail(kNotImplemented, "request bodies must have a Content-Length");
    if (const std::optional<std::string> length = request.Header("Content-Length")) {
        uint64_t value = 0;
        const std::string_view text = Trim(*length);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars takes no sign and reports values beyond 64 bits as an error. The end check
        // refuses trailing text: "12a" stops after "12".
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return Fail(kBadRequest, "malformed Content-Length");
        result.contentLength = value;
    }
    // Moved last, since the header lookups above still need `request`.
    result.request = std::move(request);
    return result;
}

} // namespace App::DevServer
