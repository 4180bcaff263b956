/*
 * Pairs an optional address with a numeric type code for JSON exchange.
 */
#pragma once
// A mail address bound to the account.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct MailInfo {
    std::optional<std::string> Mail;
    // The code is a bare integer, so no value is rejected here. A blank record holds 0, the same
    // as one set to 0.
    int32_t MailType = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::MailInfo> {
    static constexpr const char* Name = "MailInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::MailInfo;
        return std::tuple{
            Field("mail", &T::Mail),
            Field("mail_type", &T::MailType)
        };
    }
};
