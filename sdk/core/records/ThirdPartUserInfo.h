/*
 * Holds an outside sign-in's token, user id and attachment with a tourist flag, and maps them to
 * camelCase JSON keys.
 */
#pragma once
// A user signed in on an outside platform, before the user centre knows them.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct ThirdPartUserInfo {
    std::optional<std::string> Token;
    std::optional<std::string> Uid;
    std::optional<std::string> Attach;
    // Defaults to false, so the code that signs in a tourist has to set it.
    bool IsTourist = false;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

// This type is not derived from UserInfo, so its "token", "uid" and "isTourist" keys are declared
// here separately.
template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::ThirdPartUserInfo> {
    static constexpr const char* Name = "ThirdPartUserInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::ThirdPartUserInfo;
        return std::tuple{
            Field("token", &T::Token),
            Field("uid", &T::Uid),
            Field("attach", &T::Attach),
            Field("isTourist", &T::IsTourist)
        };
    }
};
