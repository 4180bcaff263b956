#pragma once
// Marlo.SdkDeleteAccountService: starts the platform's account deletion on
// the default provider's service, when the probe finds one.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/IDeleteAccountService.h"

namespace Marlo {

class SdkDeleteAccountService : public ISdkService {
public:
    bool hasService();
    void DeleteAccount();

protected:
    SdkService<Quillon::BrennSDK::Services::IDeleteAccountService>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::IDeleteAccountService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
