/*
 * Builds sign-in errors from codes of the login group, with a fixed text assigned once the
 * constructor has taken the code and any cause.
 */
#include "sdk/core/errors/LoginError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

// These three texts equal those in AccountError.cpp, so the message alone does not show which
// service failed; TypeName does. Each file has its own copy, and a change to one leaves the other
// as it was.
constexpr const char* LoginGatewayErrorText = "SDK向网关发起请求时，网络出现了异常";
constexpr const char* UserCenterErrorText = "用户中心错误码";
constexpr const char* UnknowErrorText = "登录时发生未知错误";

} // namespace

LoginError LoginError::LoginGatewayError() {
    LoginError error(main::business::login::gateway_error);
    error.Message = LoginGatewayErrorText;
    return error;
}

LoginError LoginError::LoginGatewayError(const std::exception_ptr& exp) {
    LoginError error(main::business::login::gateway_error, exp);
    error.Message = LoginGatewayErrorText;
    return error;
}

LoginError LoginError::UserCenterError(const std::exception_ptr& exp) {
    LoginError error(main::business::login::ucenter_error, exp);
    error.Message = UserCenterErrorText;
    return error;
}

LoginError LoginError::UnknowError(const std::exception_ptr& exp) {
    LoginError error(main::business::login::unknown_error, exp);
    error.Message = UnknowErrorText;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
