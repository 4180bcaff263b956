#pragma once
// Marlo.SdkDevicePushService: the player's role and labels registered with
// the platform's device push service, and the notification status, through
// provider selection over DefaultProvider. Every call answers once on the
// main thread, a missing service or a failing start at once.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/records/Role.h"
#include "sdk/core/services/IDevicePushService.h"

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkDevicePushService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    using RolePtr = std::shared_ptr<Quillon::BrennSDK::Services::Role>;
    using Labels = std::optional<std::map<std::string, std::string>>;
    using RegisteredCallback = System::Action<bool>;
    // (code, subCode)
    using LabelsCallback = System::Action<int32_t, int32_t>;
    // (status, code, subCode)
    using StatusCallback = System::Action<int32_t, int32_t, int32_t>;

    bool hasService();
    // The role as it stands at the call.
    void RegisterRoleToService(const RolePtr& roleInfo, RegisteredCallback callback);
    void RegisterLabelToService(const Labels& labels, LabelsCallback callback);
    void CheckNotificationStatus(StatusCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IDevicePushService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IDevicePushService> GetProvider();

    SdkService<Quillon::BrennSDK::Services::IDevicePushService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
