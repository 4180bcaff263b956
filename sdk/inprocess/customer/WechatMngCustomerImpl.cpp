/*
 * Fetches the default gateway service when the service starts and keeps it for gatewayService(),
 * which returns null until OnServiceStart has run.
 */
#include "sdk/inprocess/customer/WechatMngCustomerImpl.h"

#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/services/IGatewayService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Customer {

void WechatMngCustomerImpl::OnServiceStart() {
    const auto gateway = Svmgr::NativeServiceManager::GetService<Services::IGatewayService>(Services::Types::ServiceType::GatewayService,
                                                                                           Services::Types::ImplType::Default);
    // The cast gives null when the service found lacks the internal interface, so a caller of
    // gatewayService() must check before use.
    GatewayService = std::dynamic_pointer_cast<Svinner::IGatewayInnerService>(gateway);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Customer
