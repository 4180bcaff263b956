/*
 * Holds the token data and describes its JSON form, pairing each key with a member pointer.
 */
#pragma once
// The access token of a signed-in user, as the login listener receives it.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

// The strings are optional, so a null value stays distinct from an empty one.
struct AccessToken {
    bool IsTourist = false;
    std::optional<std::string> ServiceProvider;
    std::optional<std::string> Token;
    std::optional<std::string> Uid;
};

} // namespace Quillon::BrennSDK::Services

// Stands outside the SDK namespace because a specialisation must be declared in a namespace
// enclosing the primary template.
template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::AccessToken> {
    static constexpr const char* Name = "AccessToken";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::AccessToken;
        return std::tuple{
            Field("isTourist", &T::IsTourist),
            Field("serviceProvider", &T::ServiceProvider),
            Field("token", &T::Token),
            Field("uid", &T::Uid)
        };
    }
};
