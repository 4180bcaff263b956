/*
 * Builds errors for the steps of a payment, from argument and sign-in checks to the order check.
 * Each factory gives the constructor a pay code, with a cause where it has one, and then sets the
 * fixed Message. The order check also fills the sub fields.
 */
#include "sdk/core/errors/PayError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

constexpr const char* PayArgumentsErrorText = "调用接口时，传参存在问题";
constexpr const char* UserNotLoginErrorText = "调用支付相关接口时，用户还未登录";
constexpr const char* CreatOrderErrorText = "SDK向支付中心发起创建订单时，支付中心返回了失败的结果";
constexpr const char* CreatOrderGatewayErrorText = "创建订单时，网关请求出现了异常";
constexpr const char* PlantformPayErrorText = "SDK调用第三方支付接口进行支付时，发生了异常";
constexpr const char* CheckOrderErrorText = "SDK向支付中心校验订单时，支付中心返回了失败的结果";
constexpr const char* CancelPayText = "用户取消支付";
constexpr const char* PayUnknownErrorText = "支付发生了未知异";

} // namespace

PayError PayError::PayArgumentsError() {
    PayError error(main::business::pay::pay_param_error);
    error.Message = PayArgumentsErrorText;
    return error;
}

PayError PayError::UserNotLoginError() {
    PayError error(main::business::pay::pay_not_login);
    error.Message = UserNotLoginErrorText;
    return error;
}

// For an order the pay centre answered with a failure; a gateway request that broke down is
// CreatOrderGatewayError, which takes the exception.
PayError PayError::CreatOrderError() {
    PayError error(main::business::pay::pay_create_order_pcenter_error);
    error.Message = CreatOrderErrorText;
    return error;
}

PayError PayError::CreatOrderGatewayError(const std::exception_ptr& exp) {
    PayError error(main::business::pay::pay_create_order_gateway_error, exp);
    error.Message = CreatOrderGatewayErrorText;
    return error;
}

PayError PayError::CheckOrderError(int32_t code, const std::optional<std::string>& info) {
    PayError error(main::business::pay::pay_check_order_pcenter_error);
    error.Message = CheckOrderErrorText;
    // Code stays as built: with code 7 and info "x", SubCode is 7, SubMsg is "x" and Message is
    // still the fixed text.
    error.SubCode = code;
    error.SubMsg = info;
    return error;
}

PayError PayError::PlantformPayError() {
    PayError error(main::business::pay::pay_platform_purchase_error);
    error.Message = PlantformPayErrorText;
    return error;
}

// Has its own code, so callers can tell a cancelled payment from a failed one.
PayError PayError::CancelPay() {
    PayError error(main::business::pay::pay_platform_purchase_canceled);
    error.Message = CancelPayText;
    return error;
}

PayError PayError::PayUnknownError(const std::exception_ptr& exp) {
    PayError error(main::business::pay::pay_unknown_error, exp);
    error.Message = PayUnknownErrorText;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
