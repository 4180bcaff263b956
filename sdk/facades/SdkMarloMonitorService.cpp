/*
 * Hands activations and tracked records to the monitor through the tracker wrapper, turning the
 * record's JSON text into an object on the way.
 */
#include "sdk/facades/SdkMarloMonitorService.h"

#include "sdk/facades/TrackerPayload.h"

#include "kiln/base/Format.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IMarloMonitor;

void SdkMarloMonitorService::DoActive(int regionId) {
    // The label is passed as a function, so its text is put together only if the wrapper asks for
    // it.
    m_Service.Call([&] { return System::Format("SdkMarloMonitorService.DoActive, regionId:{0}", regionId); },
                   [&](IMarloMonitor& monitor) { monitor.DoActive(regionId); });
}

void SdkMarloMonitorService::DoMonitor(const std::optional<std::string>& trackName,
                                       const std::optional<std::string>& trackId,
                                       const std::optional<std::string>& json) {
    m_Service.Call(
        [&] {
            // Null parts show as empty text in the label, while the monitor still receives the
            // null name or id.
            return "SdkMarloMonitorService.DoMonitor, trackName:" + trackName.value_or("") +
                   ", trackId:" + trackId.value_or("") + ", data:" + json.value_or("");
        },
        [&](IMarloMonitor& monitor) {
            // The emptiness test must come first, because *json needs a value. Parsing happens
            // inside the service function, so an exception from unreadable text is raised within
            // Call and not before it.
            monitor.DoMonitor(trackName, trackId,
                              TrackerPayload::IsEmpty(json) ? nlohmann::ordered_json::object()
                                                            : TrackerPayload::ReadObject(*json));
        });
}

} // namespace Marlo
