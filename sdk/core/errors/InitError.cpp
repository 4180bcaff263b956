/*
 * Builds the start-up errors, each from an init code and a fixed text set after construction;
 * neither takes a cause, so a caller holding an exception has to report it separately.
 */
#include "sdk/core/errors/InitError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

constexpr const char* PrivacyErrorText = "用户拒绝授权用户协议或隐私政策";
constexpr const char* InitSDKErrorText = "初始化sdk失败";

} // namespace

InitError InitError::PrivacyError() {
    InitError error(main::business::init::social_platform_error);
    error.Message = PrivacyErrorText;
    return error;
}

InitError InitError::InitSDKError() {
    InitError error(main::business::init::sdk_not_ready);
    error.Message = InitSDKErrorText;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
