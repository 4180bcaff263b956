/*
 * Models a reply envelope: a code and a text around an optional payload with the user's id and
 * tokens. One schema describes the payload and another the envelope, whose data entry points at
 * the payload member. Code that consumes a reply has to test Data before it reaches the tokens.
 */
#pragma once
// The user centre's answer to a channel sign-in.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct ChannelLoginResponseInfo {
    struct CData {
        std::optional<std::string> Uid;
        std::optional<std::string> UserToken;
        std::optional<std::string> RefreshToken;
        bool NewUserTag = false;
        bool FirstLoginTag = false;
    };

    int32_t Code = 0;
    // Dereferencing this while it is nullopt is undefined behaviour. A payload that is present may
    // still be incomplete, since Uid and both tokens are optional too.
    std::optional<CData> Data;
    std::optional<std::string> Info;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

// The nested type has its own specialization, declared ahead of the envelope's so that it is known
// before Data's type is looked up.
template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::ChannelLoginResponseInfo::CData> {
    static constexpr const char* Name = "ChannelLoginResponseInfo.CData";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::ChannelLoginResponseInfo::CData;
        return std::tuple{
            Field("uid", &T::Uid),
            Field("user_token", &T::UserToken),
            Field("refresh_token", &T::RefreshToken),
            Field("new_user_tag", &T::NewUserTag),
            Field("first_login_tag", &T::FirstLoginTag)
        };
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::ChannelLoginResponseInfo> {
    static constexpr const char* Name = "ChannelLoginResponseInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::ChannelLoginResponseInfo;
        return std::tuple{
            Field("code", &T::Code),
            Field("data", &T::Data),
            Field("info", &T::Info)
        };
    }
};
