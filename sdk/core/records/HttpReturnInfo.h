/*
 * Holds a reply as an optional body text and an optional header map, with no member for a status
 * code.
 */
#pragma once
// The answer to a plain HTTP request.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct HttpReturnInfo {
    std::optional<std::string> Body;
    // One value is kept per header name, so repeated headers cannot be held as separate entries.
    std::optional<std::map<std::string, std::string>> Header;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::HttpReturnInfo> {
    static constexpr const char* Name = "HttpReturnInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::HttpReturnInfo;
        return std::tuple{
            Field("body", &T::Body),
            Field("header", &T::Header)
        };
    }
};
