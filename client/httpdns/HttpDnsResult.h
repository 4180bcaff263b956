#pragma once
// CustomSdk::HttpDnsResult: the outcome of one host resolution. Shared
// (std::shared_ptr) because a service's cache hands the very record of a
// success out again on every hit. A new record has every field empty,
// false or 0.

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CustomSdk {

class HttpDnsResult {
public:
    static constexpr const char* TypeName = "CustomSdk.HttpDnsResult";

    bool OK = false;
    // Empty on success.
    std::string Err;
    // Address texts in the source's order.
    std::vector<std::string> Ips;
    std::string Host;
    // From the start of the resolution to its delivery on the main thread,
    // a fallback included.
    int32_t DurationMillis = 0;
    // Set when the record is handed out from a cache.
    bool FromCache = false;

    // Indented JSON keyed by the property names; the type name when the
    // record can't be written (text that is not UTF-8).
    std::string ToString() const;
};

// Receives the result of one resolution on the main thread.
using HttpDnsResultCallback = System::Action<std::shared_ptr<HttpDnsResult>>;
// Receives the log lines of a resolution source.
using HttpDnsLogCallback = System::Action<std::string>;

} // namespace CustomSdk
