#pragma once
// Marlo.SdkDeepLinkService: the script's listener for deep links opened
// into the game. The platform may deliver on any thread; the listener runs
// on the main thread (at once there, else in the next drain).

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/IDeepLinkService.h"

#include "kiln/base/Delegate.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkDeepLinkService : public ISdkService {
public:
    using LinkListener = System::Action<std::optional<std::string>>;

    bool hasService();
    void RegisterListener(LinkListener listener);

protected:
    SdkService<Quillon::BrennSDK::Services::IDeepLinkService>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::IDeepLinkService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
