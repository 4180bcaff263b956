/*
 * Keeps a user centre user together with an ImplType, so that both can be written to and read from
 * JSON as one record.
 */
#pragma once
// A stored user with the implementation kind that signed them in.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/records/UCenterUserInfo.h"

#include <optional>
#include <tuple>
#include <utility>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct UserRecorder {
    // Blank record, for the JSON reader.
    UserRecorder() = default;
    // Takes the user by value and moves it in, so a caller can pass a temporary without a copy. A
    // UCenterUserPlusInfo passed here keeps only its UCenterUserInfo part.
    UserRecorder(UCenterUserInfo user, Quillon::BrennSDK::Services::Types::ImplType type)
        : User(std::move(user)), IType(type) {}

    // Optional because a default-constructed record has no user; check it before use.
    std::optional<UCenterUserInfo> User;
    Quillon::BrennSDK::Services::Types::ImplType IType{};
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::UserRecorder> {
    static constexpr const char* Name = "UserRecorder";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::UserRecorder;
        return std::tuple{
            Field("user", &T::User),
            Field("itype", &T::IType)
        };
    }
};
