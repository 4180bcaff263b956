/*
 * Builds gateway client errors: a code goes to the constructor, then a fixed text replaces
 * Message. Three factories use the gateway code group and take no cause, while the unknown error
 * passes its exception on.
 */
#include "sdk/core/errors/GatewayError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

constexpr const char* GatewayParamErrorText = "网络请求参数错误";
constexpr const char* GatewayConnectFailedText = "SDK连接网关失败了";
constexpr const char* GatewayRequestFailedText = "网络请求失败了";
constexpr const char* GatewayUnknowErrorText = "网关连接未知错误";

} // namespace

GatewayError GatewayError::GatewayParamError() {
    GatewayError error(main::business::netwrok::gateway_param_error);
    error.Message = GatewayParamErrorText;
    return error;
}

GatewayError GatewayError::GatewayConnectFailed() {
    GatewayError error(main::business::netwrok::gateway_connect_failed);
    error.Message = GatewayConnectFailedText;
    return error;
}

GatewayError GatewayError::GatewayRequestFailed() {
    GatewayError error(main::business::netwrok::gateway_request_failed);
    error.Message = GatewayRequestFailedText;
    return error;
}

GatewayError GatewayError::GatewayUnknowError(const std::exception_ptr& exp) {
    // This code is from the common group, so a test for 904xxx codes does not catch this
    // GatewayError; test the type as well.
    GatewayError error(main::business::common::unknown_error, exp);
    error.Message = GatewayUnknowErrorText;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
