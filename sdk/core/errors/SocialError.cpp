/*
 * Builds the two web sign-in errors, whose codes come from the login group, so callers separate
 * them from LoginError by type rather than by code range.
 */
#include "sdk/core/errors/SocialError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

constexpr const char* LoadFailedText = "网页加载失败";
constexpr const char* CancelLoginText = "用户取消社交登录授权";

} // namespace

SocialError SocialError::LoadFailed() {
    SocialError error(main::business::login::social_error);
    error.Message = LoadFailedText;
    return error;
}

SocialError SocialError::CancelLogin() {
    SocialError error(main::business::login::social_canceled);
    error.Message = CancelLoginText;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
