#pragma once
// The URL a bundle or list location is fetched from by web request: the
// engine's requests speak http, https and file, so a bare file location
// gets "file://" in front; one that starts with "http" or "file" is kept.

#include <string>

namespace Assets {

class BundleUrl {
public:
    static constexpr const char* kFileScheme = "file://";

    static std::string ForRequest(const std::string& location) {
        if (location.starts_with("http") || location.starts_with("file")) return location;
        return kFileScheme + location;
    }
};

} // namespace Assets
