#pragma once
// The package module's configuration as the package service reads it.
// Missing members stay null or false.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

struct PackageConfig {
    std::optional<std::string> AppKey;
    std::optional<std::string> GameId;
    std::optional<std::string> RetailId;
    std::optional<std::string> SdkVersion;
    bool IsEventPayloadHeader = false;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Core::PackageConfig> {
    static constexpr const char* Name = "PackageConfig";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Core::PackageConfig;
        return std::tuple{
            Field("app_key", &T::AppKey),
            // The at sign belongs to the member name.
            Field("@game_id", &T::GameId),
            Field("retail_id", &T::RetailId),
            Field("sdk_version", &T::SdkVersion),
            Field("is_event_payload_header", &T::IsEventPayloadHeader)
        };
    }
};
