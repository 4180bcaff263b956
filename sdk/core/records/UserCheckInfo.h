#pragma once
// Whether a phone or mail is registered or bound, and whether it has a password.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <tuple>

namespace Quillon::BrennSDK::Services {

struct UserCheckInfo {
    bool IsRegisterOrBind = false;
    bool IsPasswordSet = false;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::UserCheckInfo> {
    static constexpr const char* Name = "UserCheckInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::UserCheckInfo;
        return std::tuple{
            Field("isRegisterOrBind", &T::IsRegisterOrBind),
            Field("isPasswordSet", &T::IsPasswordSet)
        };
    }
};
