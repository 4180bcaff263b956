#pragma once
// Marlo.SDKAuthenticateService: the user's real-name authentication state,
// through provider selection over DefaultProvider after the probe. The
// callback hears the record on success and null when the state cannot be
// had (no service, a failure while starting, a delivered error).

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/records/RealNameInfo.h"
#include "sdk/core/services/IAuthenticateService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SDKAuthenticateService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    using StateCallback = System::Action<std::shared_ptr<Quillon::BrennSDK::Services::RealNameInfo>>;

    bool hasService();
    void QueryAuthenticateState(StateCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IAuthenticateService>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::IAuthenticateService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
