#pragma once
// Reading the parts of an absolute URL ("scheme://[user@]host[:port]/path?query")
// that the HTTP facade needs. Throws UriFormatException for an empty,
// relative or malformed URL: a scheme that is missing or not letters,
// digits, "+", "-", "."; blanks or control characters anywhere; a host with
// characters no host name has, an empty host for a network scheme; a port
// that is not a number up to 65535.

#include <string>
#include <string_view>

namespace Networking {

struct AbsoluteUrl {
    // Lower-cased.
    std::string scheme;
    // As written; IPv6 literals keep their brackets. Empty for URLs without
    // an authority ("mailto:", "file:///").
    std::string host;
    // Where the host text starts and ends inside the URL (npos without one).
    size_t hostBegin = std::string::npos;
    size_t hostEnd = std::string::npos;

    static AbsoluteUrl Parse(std::string_view url);
};

} // namespace Networking
