/*
 * Routes events and monitor records to two separate loggers, each created on first use with the
 * limits given to the service.
 */
#include "sdk/inprocess/log/DefaultLogService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

EventLogger& DefaultLogService::eventLogger() {
    // The logger must be owned by a shared_ptr: its Log takes weak_from_this, and without an owner
    // that pointer would be empty and the send loop would not start.
    if (!_eventLogger) _eventLogger = std::make_shared<EventLogger>(m_Limits);
    return *_eventLogger;
}

BigDataLogger& DefaultLogService::bigDataLogger() {
    if (!_bigDataLogger) _bigDataLogger = std::make_shared<BigDataLogger>(m_Limits);
    return *_bigDataLogger;
}

void DefaultLogService::Event(const std::optional<std::string>& eventType, const std::optional<std::string>& eventId,
                              const std::optional<Tools::EventPayload>& extra) {
    eventLogger().Log(eventType, eventId, extra);
}

void DefaultLogService::DoMonitor(const std::optional<Tools::EventPayload>& extra) {
    // A missing payload is still logged, as an empty one.
    bigDataLogger().Log(extra.value_or(Tools::EventPayload{}));
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
