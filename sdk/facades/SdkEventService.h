#pragma once
// Marlo.SdkEventService: role events over the IEventService of the provider
// DefaultProvider names; the role goes as a copy taken at the call.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/records/Role.h"
#include "sdk/core/services/IEventService.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkEventService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    bool hasService() { return m_Service.Has(); }
    void SendRoleEvent(int type, const std::shared_ptr<Quillon::BrennSDK::Services::Role>& role);

private:
    TrackerService<Quillon::BrennSDK::Services::IEventService> m_Service{nullptr, &DefaultProvider};
};

} // namespace Marlo
