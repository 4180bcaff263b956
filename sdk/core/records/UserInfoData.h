/*
 * Collects identity, contact and password details of one account in a single record. Its JSON keys
 * are snake_case, unlike the camelCase of most neighbouring records, and several differ from the
 * member name by more than case. Search for the key as well as the member when tracing a value.
 */
#pragma once
// The account's details from the user centre. IsBindIDCard travels as "is_extra_bonus", PhoneNum as "phone".

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/records/MailInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Quillon::BrennSDK::Services {

struct UserInfoData {
    bool IsBindIDCard = false;
    bool IsAdult = false;
    std::optional<std::string> Email;
    std::optional<std::string> PhoneNum;
    // nullopt and an empty vector are different states, so check for presence before iterating.
    std::optional<std::vector<std::string>> SocialBindList;
    int32_t RegistryType = 0;
    bool IsSetPassword = false;
    // Holds whole MailInfo records, not addresses as plain strings, which is why MailInfo.h is
    // included.
    std::optional<std::vector<MailInfo>> MailList;
    std::optional<std::string> Name;
    std::optional<std::string> Identity;
    bool PhoneCommonTag = false;
    bool PhoneCaptchaRegistry = false;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::UserInfoData> {
    static constexpr const char* Name = "UserInfoData";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::UserInfoData;
        // The less obvious pairs include "social_type_list" for SocialBindList, "password_set" for
        // IsSetPassword and "mail_info_list" for MailList.
        return std::tuple{
            Field("is_extra_bonus", &T::IsBindIDCard),
            Field("is_adult", &T::IsAdult),
            Field("email", &T::Email),
            Field("phone", &T::PhoneNum),
            Field("social_type_list", &T::SocialBindList),
            Field("registry_type", &T::RegistryType),
            Field("password_set", &T::IsSetPassword),
            Field("mail_info_list", &T::MailList),
            Field("name", &T::Name),
            Field("identity", &T::Identity),
            Field("phone_common_tag", &T::PhoneCommonTag),
            Field("phone_captcha_registry", &T::PhoneCaptchaRegistry)
        };
    }
};
