/*
 * Splits a URL from left to right: the scheme up to the first colon, then the authority, from
 * which user info is cut before host and port are checked. The path and query are only scanned for
 * blanks and control characters. Views are cut from the input without copying, and hostBegin is
 * moved along with them so that it stays an offset into the whole URL. A rejected URL throws, so
 * no partly filled result gets out.
 */
#include "client/networking/AbsoluteUrl.h"

#include "client/networking/UriFormatException.h"

#include "kiln/base/StringUtil.h"
#include "kiln/base/net/HostName.h"

namespace Networking {

namespace {

constexpr const char* kEmpty = "Invalid URI: The URI is empty.";
constexpr const char* kUnknownFormat = "Invalid URI: The format of the URI could not be determined.";
constexpr const char* kBadHost = "Invalid URI: The hostname could not be parsed.";
constexpr const char* kBadPort = "Invalid URI: Invalid port specified.";
constexpr long kMaxPort = 65535;

bool IsSchemeStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char c) {
    return IsSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Bytes from 0x80 up pass, which lets UTF-8 host names through. The parameter is unsigned because
// a signed char would be negative there and fail the comparison.
bool IsHostChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c >= 0x80;
}

// Schemes whose URLs always name a host.
bool NeedsHost(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

bool IsValidRegName(std::string_view host) {
    if (host.empty()) return false;
    size_t labelStart = 0;
    // Runs one step past the end so the last label is checked like the others. "a.b." passes, as
    // its empty label starts at the end; "a..b" fails at index 2, and "." at index 0.
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            // An empty label is allowed only as the trailing dot of a full name.
            if (i == labelStart && !(i == host.size() && i > 0)) return false;
            labelStart = i + 1;
            continue;
        }
        if (!IsHostChar(static_cast<unsigned char>(host[i]))) return false;
    }
    return true;
}

} // namespace

AbsoluteUrl AbsoluteUrl::Parse(std::string_view url) {
    if (url.empty()) throw UriFormatException(kEmpty);
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) throw UriFormatException(kUnknownFormat);
    }

    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsSchemeStart(url[0])) {
        throw UriFormatException(kUnknownFormat);
    }
    for (size_t i = 1; i < colon; ++i) {
        if (!IsSchemeChar(url[i])) throw UriFormatException(kUnknownFormat);
    }

    AbsoluteUrl parsed;
    parsed.scheme = System::StringUtil::ToLowerInvariant(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (!System::StringUtil::StartsWith(rest, "//")) {
        if (NeedsHost(parsed.scheme)) throw UriFormatException(kBadHost);
        return parsed;
    }

    // Skips "://". A backslash ends the authority just as a slash does.
    const size_t authorityBegin = colon + 3;
    size_t authorityEnd = url.find_first_of("/?#\\", authorityBegin);
    if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
    std::string_view authority = url.substr(authorityBegin, authorityEnd - authorityBegin);

    size_t hostBegin = authorityBegin;
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        hostBegin += at + 1;
        authority = authority.substr(at + 1);
    }

    std::string_view host;
    std::string_view portText;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) throw UriFormatException(kBadHost);
        // Bracketed hosts need their own branch, since the colons inside would be taken for the
        // port's. "[::1]:80" gives host "[::1]", checked without its brackets, and ":80" after it.
        host = authority.substr(0, close + 1);
        if (!System::Net::HostName::IsIpv6Literal(host.substr(1, host.size() - 2))) throw UriFormatException(kBadHost);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') throw UriFormatException(kBadHost);
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        const size_t portColon = authority.find(':');
        // Without a colon the count is npos and the whole authority is the host. A second colon
        // would land in portText and fail the digit check.
        host = authority.substr(0, portColon);
        if (portColon != std::string_view::npos) {
            hasPort = true;
            portText = authority.substr(portColon + 1);
        }
        if (!host.empty() && !IsValidRegName(host)) throw UriFormatException(kBadHost);
    }
    if (host.empty() && NeedsHost(parsed.scheme)) throw UriFormatException(kBadHost);

    if (hasPort && !portText.empty()) {
        // Five digits keep the sum at 99999 or less, so it can't overflow. Leading zeros count, so
        // "000080" is refused. An empty port, as in "host:", is accepted, and the number is
        // checked but not kept.
        if (portText.size() > 5) throw UriFormatException(kBadPort);
        long port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') throw UriFormatException(kBadPort);
            port = port * 10 + (c - '0');
        }
        if (port > kMaxPort) throw UriFormatException(kBadPort);
    }

    parsed.host = std::string(host);
    if (!host.empty()) {
        parsed.hostBegin = hostBegin;
        parsed.hostEnd = hostBegin + host.size();
    }
    return parsed;
}

} // namespace Networking
