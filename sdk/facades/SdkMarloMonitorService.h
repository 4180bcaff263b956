#pragma once
// Marlo.SdkMarloMonitorService: the maker's own monitor (IMarloMonitor) of
// the provider DefaultProvider names: activations and tracked records.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/IMarloMonitor.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkMarloMonitorService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    bool hasService() { return m_Service.Has(); }
    void DoActive(int regionId);
    // json: an object's text, or empty for an empty object.
    void DoMonitor(const std::optional<std::string>& trackName, const std::optional<std::string>& trackId,
                   const std::optional<std::string>& json);

private:
    TrackerService<Quillon::BrennSDK::Services::IMarloMonitor> m_Service{nullptr, &DefaultProvider};
};

} // namespace Marlo
