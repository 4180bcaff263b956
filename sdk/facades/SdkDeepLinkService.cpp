/*
 * Gives the platform a wrapper around the script's listener, so each link passes through
 * MainThreadRelay on its way to the script.
 */
#include "sdk/facades/SdkDeepLinkService.h"

#include "sdk/facades/MainThreadRelay.h"
#include "sdk/facades/SdkOperations.h"

#include <utility>

namespace Marlo {

using Quillon::BrennSDK::Services::IDeepLinkService;

bool SdkDeepLinkService::hasService() {
    return _hasService.Has([] { return SdkService<IDeepLinkService>::GetService(std::nullopt) != nullptr; });
}

void SdkDeepLinkService::RegisterListener(LinkListener listener) {
    if (!hasService()) return;
    Operations::SyncVoid("SdkDeepLinkService.RegisterListener", [&] {
        // Comes before registration, since the platform may deliver a link from another thread as
        // soon as it has the listener.
        Operations::EnsureMainThreadQueue();
        Operations::Require(m_Service.Service(), IDeepLinkService::InterfaceName)
            ->RegisterListener(LinkListener([listener = std::move(listener)](std::optional<std::string> link) {
                MainThreadRelay::Call(listener, std::move(link));
            }));
    });
}

} // namespace Marlo
