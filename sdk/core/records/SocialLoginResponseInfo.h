/*
 * Models a reply in two layers: a code and an info text outside, and the account data in an
 * optional nested object. Each layer has its own Schema, and the outer one refers to the inner one
 * through its "data" field. A reader has to check Data first and then the string it wants, since
 * both can be nullopt.
 */
#pragma once
// The user centre's answer to a social sign-in.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct SocialLoginResponseInfo {
    struct UData {
        std::optional<std::string> Uid;
        std::optional<std::string> TavrenToken;
        std::optional<std::string> RefreshToken;
        std::optional<std::string> Attach;
    };

    int32_t Code = 0;
    // nullopt means no data object at all, which differs from a UData whose four strings are all
    // nullopt.
    std::optional<UData> Data;
    std::optional<std::string> Info;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

// The nested type needs a specialisation of its own, because the outer Schema only names the
// member that holds it.
template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::SocialLoginResponseInfo::UData> {
    static constexpr const char* Name = "SocialLoginResponseInfo.UData";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::SocialLoginResponseInfo::UData;
        return std::tuple{
            Field("uid", &T::Uid),
            Field("tavren_token", &T::TavrenToken),
            Field("refresh_token", &T::RefreshToken),
            Field("attach", &T::Attach)
        };
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::SocialLoginResponseInfo> {
    static constexpr const char* Name = "SocialLoginResponseInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::SocialLoginResponseInfo;
        return std::tuple{
            Field("code", &T::Code),
            Field("data", &T::Data),
            Field("info", &T::Info)
        };
    }
};
