/*
 * Reads a host and port out of a URL text in one pass from left to right: scheme, authority, host,
 * then port. Each stage narrows a view into the same string, and the first malformed part ends the
 * parse with a FormatException, so no partial result is returned. Path, query, fragment and user
 * info are cut away and do not reach the result.
 */
#include "client/httpdns/android/HttpDnsProbeUrl.h"

#include "kiln/base/Exceptions.h"

#include <string_view>

namespace CustomSdk {

namespace {

constexpr int32_t kMaxPort = 65535;

[[noreturn]] void Invalid(const char* what) {
    throw System::FormatException(std::string("Invalid URI: ") + what);
}

bool IsSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

int32_t DefaultPort(const std::string& scheme) {
    if (scheme == "http") return HttpDnsProbeUrl::HttpPort;
    if (scheme == "https") return HttpDnsProbeUrl::HttpsPort;
    return HttpDnsProbeUrl::UnknownSchemePort;
}

} // namespace

HttpDnsProbeItem HttpDnsProbeUrl::Parse(const std::string& url) {
    const std::string text = url.starts_with("http") ? url : std::string(DefaultScheme) + url;
    // The bytes are read as unsigned so that those above 0x7f do not turn negative and count as
    // control characters. They pass here, but the host checks below refuse them in a host.
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7f) Invalid("The URI contains blanks or control characters.");

    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) Invalid("The format of the URI could not be determined.");
    // This view and those below point into text, which must stay unchanged until the result is
    // built.
    const std::string_view schemeText(text.data(), schemeEnd);
    if (!((schemeText[0] >= 'a' && schemeText[0] <= 'z') || (schemeText[0] >= 'A' && schemeText[0] <= 'Z')))
        Invalid("The URI scheme is not valid.");
    for (char c : schemeText)
        if (!IsSchemeChar(c)) Invalid("The URI scheme is not valid.");
    const std::string scheme = Lower(schemeText);

    std::string_view authority(text);
    authority.remove_prefix(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view host;
    std::string_view rest;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        // A close index of 1 means "[]", a literal with nothing inside.
        if (close == std::string_view::npos || close == 1) Invalid("The hostname could not be parsed.");
        for (char c : authority.substr(1, close - 1))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                Invalid("The hostname could not be parsed.");
        host = authority.substr(0, close + 1);
        rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') Invalid("The hostname could not be parsed.");
    } else {
        // The first colon splits host from port, so an unbracketed "::1" has an empty host and is
        // refused, and "a:80:90" fails on the second colon among the digits.
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
        if (host.empty()) Invalid("The hostname could not be parsed.");
        for (char c : host)
            if (!IsHostChar(c)) Invalid("The hostname could not be parsed.");
    }

    int32_t port = DefaultPort(scheme);
    if (!rest.empty()) {
        const std::string_view digits = rest.substr(1);
        // A colon with no digits after it, as in "host:", keeps the scheme's default port.
        if (!digits.empty()) {
            int64_t value = 0;
            for (char c : digits) {
                if (c < '0' || c > '9') Invalid("Invalid port specified.");
                value = value * 10 + (c - '0');
                // Checking after each digit keeps value at 655359 or less (65535 * 10 + 9), so a
                // digit string of any length cannot overflow. Leading zeros are accepted: "0080"
                // gives 80.
                if (value > kMaxPort) Invalid("Invalid port specified.");
            }
            port = static_cast<int32_t>(value);
        }
    }
    return {Lower(host), port};
}

} // namespace CustomSdk
