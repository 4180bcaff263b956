#pragma once
// WeChat's customer-service page in a mini-game: see MiniGameCustomerService.
// Start keeps the gateway through its internal interface; nothing reads it.

#include "sdk/core/services/IGatewayInnerService.h"
#include "sdk/inprocess/customer/MiniGameCustomerService.h"

#include <memory>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Customer {

class WechatMngCustomerImpl : public MiniGameCustomerService {
public:
    static constexpr const char* ClassName = "WechatMngCustomerImpl";

    void OnServiceLoad() {}
    void OnServiceStart();

    const std::shared_ptr<Svinner::IGatewayInnerService>& gatewayService() const { return GatewayService; }

private:
    std::shared_ptr<Svinner::IGatewayInnerService> GatewayService;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Customer
