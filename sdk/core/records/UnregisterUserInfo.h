/*
 * Pairs a token with the implementation kind it belongs to and maps both to JSON.
 */
#pragma once
// A user whose account deletion is pending.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/ImplType.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct UnregisterUserInfo {
    std::optional<std::string> Token;
    // The braces value-initialise the kind, so a new record never holds an indeterminate value;
    // that starting value does not show that a provider was chosen.
    Quillon::BrennSDK::Services::Types::ImplType Provider{};
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::UnregisterUserInfo> {
    static constexpr const char* Name = "UnregisterUserInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::UnregisterUserInfo;
        return std::tuple{
            Field("token", &T::Token),
            Field("provider", &T::Provider)
        };
    }
};
