#pragma once
// DefaultLogService: the in-process log service, owning its own event and
// big-data loggers (made on first use, so their stores and send loops are
// its own). Main thread only (TolvaneLogger hands other threads' events over).

#include "sdk/core/services/ILogService.h"
#include "sdk/inprocess/log/EventLogger.h"

#include <memory>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

class DefaultLogService : public Svinner::ILogService {
public:
    static constexpr const char* ClassName = "DefaultLogService";

    explicit DefaultLogService(LogLimits limits = {}) : m_Limits(limits) {}

    void Event(const std::optional<std::string>& eventType, const std::optional<std::string>& eventId,
               const std::optional<Tools::EventPayload>& extra) override;
    void DoMonitor(const std::optional<Tools::EventPayload>& extra) override;

    EventLogger& eventLogger();
    BigDataLogger& bigDataLogger();

private:
    LogLimits m_Limits;
    std::shared_ptr<EventLogger> _eventLogger;
    std::shared_ptr<BigDataLogger> _bigDataLogger;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
