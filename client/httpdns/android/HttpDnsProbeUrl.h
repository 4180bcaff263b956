#pragma once
// The probe endpoints of the HTTP-DNS plug-in from the URL texts a caller
// gives: "https://" is put in front of a text that does not begin with
// "http", then the text is read as an absolute URL for its host (lower
// case; IPv6 literals keep their brackets) and port (the one written, else
// the scheme's: 80 for http, 443 for https, -1 for any other).

#include "client/httpdns/android/HttpDnsPlugin.h"

#include <string>

namespace CustomSdk {

class HttpDnsProbeUrl {
public:
    static constexpr const char* DefaultScheme = "https://";
    static constexpr int32_t HttpPort = 80;
    static constexpr int32_t HttpsPort = 443;
    static constexpr int32_t UnknownSchemePort = -1;

    // System::FormatException ("Invalid URI: ...") for a text that is no
    // absolute URL with a host and a valid port.
    static HttpDnsProbeItem Parse(const std::string& url);
};

} // namespace CustomSdk
