#pragma once
// Failures of the account service (902xxx). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class AccountError : public SDKError {
public:
    using SDKError::SDKError;

    static AccountError UserNotLogin();
    static AccountError AccountrUCenterError(const std::exception_ptr& exp);
    static AccountError RefreshTokenInvalid();
    static AccountError AccountGatewayError();
    static AccountError AccountGatewayError(const std::exception_ptr& exp);
    // "…传入的第三方平台信息" + platform + "不存在!"; a null platform adds nothing.
    static AccountError SocialPlatformNotFound(const std::optional<std::string>& platform);
    static AccountError UserNotUnregister();
    static AccountError UnknowError(const std::exception_ptr& exp);
    // 902020: an argument the request needs could not be made (a field the
    // user centre takes RSA-encrypted that could not be encrypted).
    static AccountError IllegalArgumentsError();

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.AccountError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
