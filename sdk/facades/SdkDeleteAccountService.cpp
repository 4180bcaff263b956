/*
 * Starts account deletion on the service found without a provider name, and does nothing when the
 * probe finds none; the caller gets no result back either way.
 */
#include "sdk/facades/SdkDeleteAccountService.h"

#include "sdk/facades/SdkOperations.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IDeleteAccountService;

bool SdkDeleteAccountService::hasService() {
    return _hasService.Has([] { return SdkService<IDeleteAccountService>::GetService(std::nullopt) != nullptr; });
}

void SdkDeleteAccountService::DeleteAccount() {
    if (!hasService()) return;
    Operations::SyncVoid("SdkDeleteAccountService.DeleteAccount", [&] {
        Operations::Require(m_Service.Service(), IDeleteAccountService::InterfaceName)->DeleteAccount();
    });
}

} // namespace Marlo
