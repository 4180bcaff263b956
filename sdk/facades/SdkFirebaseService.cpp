/*
 * Sends analytics events to Firebase once the cached probe has found the service.
 */
#include "sdk/facades/SdkFirebaseService.h"

#include "sdk/facades/SdkOperations.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IFirebase;

bool SdkFirebaseService::hasService() {
    // The lookup is handed over as a function, so the probe can skip it once it has an answer.
    return _hasService.Has([] { return SdkService<IFirebase>::GetService(std::nullopt) != nullptr; });
}

void SdkFirebaseService::SendEvent(const std::optional<std::string>& eventName,
                                   const std::shared_ptr<SdkDictionaryData>& jObject) {
    // Leaving here keeps a missing service from reaching Require below, where it would count as a
    // failed call.
    if (!hasService()) return;
    Operations::SyncVoid("SdkFirebaseService.SendEvent", [&] {
        Operations::Require(m_Service.Service(), IFirebase::InterfaceName)
            ->SendEvent(eventName, jObject ? jObject->GetRawData() : std::nullopt);
    });
}

} // namespace Marlo
