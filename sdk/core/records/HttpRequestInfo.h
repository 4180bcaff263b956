/*
 * Describes a request that is preset apart from its address: three members have starting values,
 * and Url stays nullopt until the caller sets it.
 */
#pragma once
// A plain HTTP request; an empty body, an empty header map and "POST" at start.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct HttpRequestInfo {
    std::optional<std::string> Body = "";
    // The map compares names by their exact characters, so Content-Type and content-type are two
    // separate entries.
    std::optional<std::map<std::string, std::string>> Header = std::map<std::string, std::string>{};
    // A caller that wants another method, such as GET, has to overwrite this.
    std::optional<std::string> Method = "POST";
    std::optional<std::string> Url;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::HttpRequestInfo> {
    static constexpr const char* Name = "HttpRequestInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::HttpRequestInfo;
        return std::tuple{
            Field("body", &T::Body),
            Field("header", &T::Header),
            Field("method", &T::Method),
            Field("url", &T::Url)
        };
    }
};
