#include "client/gameserver/transport/WebSocketUri.h"

#include "client/networking/UriFormatException.h"

#include <cctype>
#include <charconv>

namespace Networking {

namespace {

constexpr uint32_t kMaxPort = 65535;

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned cast is needed because tolower is undefined for a negative char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

[[noreturn]] void Refuse(std::string_view url, const char* why) {
    throw UriFormatException("Invalid WebSocket address '" + std::string(url) + "': " + why);
}

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' ||
           c == '%';
}

} // namespace

WebSocketUri WebSocketUri::Parse(std::string_view url) {
    // As a signed char, a byte of 0x80 or above would be negative and be refused here as a blank;
    // the cast prevents that.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) Refuse(url, "blank or control character");

    WebSocketUri uri;
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) Refuse(url, "no scheme");
    const std::string scheme = Lower(url.substr(0, schemeEnd));
    if (scheme == "ws")
        uri.secure = false;
    else if (scheme == "wss")
        uri.secure = true;
    else
        Refuse(url, "scheme is not ws or wss");

    std::string_view rest = url.substr(schemeEnd + 3);
    const size_t pathStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view target = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
    // A fragment is not part of an HTTP request, so it is cut off.
    if (const size_t fragment = target.find('#'); fragment != std::string_view::npos)
        target = target.substr(0, fragment);
    if (authority.find('@') != std::string_view::npos) Refuse(url, "user information is not allowed");

    std::string_view hostText = authority;
    std::string_view portText;
    // An IPv6 address contains colons itself, so the port is looked for only after the bracket:
    // "[::1]:9000" gives hostText "[::1]" and port "9000".
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) Refuse(url, "unclosed IPv6 literal");
        hostText = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') Refuse(url, "text after the IPv6 literal");
            portText = after.substr(1);
            if (portText.empty()) Refuse(url, "empty port");
        }
        // hostText is at least "[]" here, so the subtraction can't underflow; it keeps its
        // brackets for the Host header.
        uri.host = std::string(hostText.substr(1, hostText.size() - 2));
        if (uri.host.empty()) Refuse(url, "empty host");
        for (char c : uri.host)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.' && c != '%')
                Refuse(url, "bad IPv6 literal");
    } else {
        // With several colons the earlier ones stay in hostText, where IsHostChar refuses them, so
        // an IPv6 address needs its brackets.
        const size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            hostText = authority.substr(0, colon);
            portText = authority.substr(colon + 1);
            if (portText.empty()) Refuse(url, "empty port");
        }
        if (hostText.empty()) Refuse(url, "empty host");
        for (char c : hostText)
            if (!IsHostChar(c)) Refuse(url, "bad character in host");
        uri.host = std::string(hostText);
    }

    uri.port = uri.secure ? kDefaultSecurePort : kDefaultPort;
    if (!portText.empty()) {
        uint32_t port = 0;
        // from_chars takes no blanks or sign, and the end test refuses trailing text such as
        // "80x". The 32-bit variable lets 70000 parse and then fail the range test instead of
        // wrapping.
        auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > kMaxPort)
            Refuse(url, "bad port");
        uri.port = static_cast<uint16_t>(port);
    }

    uri.target = target.empty() ? "/" : std::string(target);
    if (uri.target.front() == '?') uri.target.insert(0, "/");
    uri.hostHeader = std::string(hostText);
    // The comparison is per scheme: wss with port 443 omits it, ws with port 443 keeps it.
    if (uri.port != (uri.secure ? kDefaultSecurePort : kDefaultPort))
        uri.hostHeader += ":" + std::to_string(uri.port);
    return uri;
}

} // namespace Networking
