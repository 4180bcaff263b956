/*
 * Builds account-service errors by value. Each factory constructs the error from its code in the
 * account group, with the caught exception where one is given, then sets Message to a text from
 * this file and returns the object. Raising the error is left to the caller.
 */
#include "sdk/core/errors/AccountError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

constexpr const char* UserNotLoginText = "用户尚未登录!";
constexpr const char* AccountrUCenterErrorText = "用户中心错误码";
constexpr const char* RefreshTokenInvalidText = "调用快速登录接口时，本地缓存的授权信息出现异常";
constexpr const char* AccountGatewayErrorText = "SDK向网关发起请求时，网络出现了异常";
constexpr const char* UserNotUnregisterText = "用户不是注销状态";
constexpr const char* UnknowErrorText = "登录时发生未知错误";
constexpr const char* IllegalArgumentsErrorText = "调用接口时，传入的参数无法使用";
// First half of a sentence: the platform name goes between this and the suffix, so the two must be
// reworded together.
constexpr const char* SocialPlatformNotFoundPrefix = "调用与第三方平台操作相关的接口时，传入的第三方平台信息";
constexpr const char* SocialPlatformNotFoundSuffix = "不存在!";

} // namespace

AccountError AccountError::UserNotLogin() {
    AccountError error(main::business::account::user_not_login);
    error.Message = UserNotLoginText;
    return error;
}

AccountError AccountError::AccountrUCenterError(const std::exception_ptr& exp) {
    AccountError error(main::business::account::ucenter_error, exp);
    // Set after construction, so the fixed text replaces whatever message the constructor put
    // there.
    error.Message = AccountrUCenterErrorText;
    return error;
}

AccountError AccountError::RefreshTokenInvalid() {
    AccountError error(main::business::account::refresh_token_empty);
    error.Message = RefreshTokenInvalidText;
    return error;
}

AccountError AccountError::AccountGatewayError() {
    AccountError error(main::business::account::gateway_error);
    error.Message = AccountGatewayErrorText;
    return error;
}

// Overload for a failure with an exception at hand; code and text match the one without a cause.
AccountError AccountError::AccountGatewayError(const std::exception_ptr& exp) {
    AccountError error(main::business::account::gateway_error, exp);
    error.Message = AccountGatewayErrorText;
    return error;
}

AccountError AccountError::SocialPlatformNotFound(const std::optional<std::string>& platform) {
    AccountError error(main::business::account::platform_not_found);
    // value_or returns a std::string, which makes + join text: "abc" gives the prefix, then abc,
    // then 不存在!.
    error.Message = SocialPlatformNotFoundPrefix + platform.value_or("") + SocialPlatformNotFoundSuffix;
    return error;
}

AccountError AccountError::UserNotUnregister() {
    AccountError error(main::business::account::user_not_unregister);
    error.Message = UserNotUnregisterText;
    return error;
}

AccountError AccountError::UnknowError(const std::exception_ptr& exp) {
    AccountError error(main::business::account::unknown_error, exp);
    error.Message = UnknowErrorText;
    return error;
}

AccountError AccountError::IllegalArgumentsError() {
    AccountError error(main::business::account::illegal_arguments_error);
    error.Message = IllegalArgumentsErrorText;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
