/*
 * Turns the script's JSON text into a payload and hands it to the big-data monitor through the
 * TrackerService holder.
 */
#include "sdk/facades/SdkBigDataMonitorService.h"

#include "sdk/facades/TrackerPayload.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IBigDataMonitorService;

void SdkBigDataMonitorService::DoMonitor(const std::optional<std::string>& msgTag,
                                         const std::optional<std::string>& json) {
    m_Service.Call([&] { return "SdkLogService.DoMonitor, msgTag:" + msgTag.value_or("") + ", data:" + json.value_or(""); },
                   [&](IBigDataMonitorService& bigData) {
                       // Empty text is sent as an empty payload, not as an absent one. Otherwise
                       // the text is parsed inside the lambda, when the monitor is called.
                       bigData.DoMonitor(msgTag, TrackerPayload::IsEmpty(json)
                                                     ? Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload()
                                                     : TrackerPayload::ReadDictionary(*json));
                   });
}

} // namespace Marlo
