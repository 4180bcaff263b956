#pragma once
// Marlo.SdkAppsFlyerService: AppsFlyer id and events over the optional
// IAppsFlyer service, and the one tracker call with an answer:
// GetAfPreInstalled calls back (result, 0, 0) or (nil, code, subCode) on the
// main thread; it does not probe, so a missing service answers (nil, -1, -1)
// at once.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/IAppsFlyer.h"

#include "kiln/base/Delegate.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkAppsFlyerService : public ISdkService {
public:
    using PreInstalledCallback = System::Action<std::optional<std::string>, int, int>;

    bool hasService() { return m_Service.Has(); }
    std::optional<std::string> GetAfId();
    // json: an object's text, or empty for no data.
    void Track(const std::optional<std::string>& eventName, const std::optional<std::string>& json);
    void GetAfPreInstalled(PreInstalledCallback callback);

private:
    TrackerService<Quillon::BrennSDK::Services::IAppsFlyer> m_Service;
};

} // namespace Marlo
