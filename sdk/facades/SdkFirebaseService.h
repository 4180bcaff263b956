#pragma once
// Marlo.SdkFirebaseService: Firebase analytics events for the Lua game over
// the optional IFirebase service. Without the service every call does
// nothing; the probe's first answer holds for the facade object's life and
// also tells the ad facade whether Firebase is there.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/IFirebase.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkFirebaseService : public ISdkService {
public:
    bool hasService();
    // The event data as it stands at the call.
    void SendEvent(const std::optional<std::string>& eventName, const std::shared_ptr<SdkDictionaryData>& jObject);

protected:
    SdkService<Quillon::BrennSDK::Services::IFirebase>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::IFirebase> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
