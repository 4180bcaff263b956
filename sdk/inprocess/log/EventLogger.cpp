/*
 * Turns log calls into stored records and wakes the send loop after each successful store. Both
 * loggers go through StoreAndSend and differ only in what they store: an EventBean built on the
 * spot, or the payload itself.
 */
#include "sdk/inprocess/log/EventLogger.h"

#include "sdk/core/Awaiter.h"
#include "sdk/core/tools/TimeTool.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

using Brenn::Base::Api::Awaiter;
using Brenn::Base::Boxed::CrossVoid;

namespace {

// Stores, then starts the loop; a record that does not store is dropped silently.
template <class T, class Logger>
void StoreAndSend(Logger& logger, StorageRepository<T>& repository, T datum) {
    // A weak pointer keeps the pending callback from extending the logger's life; if the logger is
    // gone by then, no send is started.
    auto weak = logger.weak_from_this();
    try {
        // Put is cold, so it is the Await that stores the record. Send follows only on success,
        // when there is something to send.
        repository.Put(std::move(datum))
            ->Await(Awaiter::Create<CrossVoid>(
                [weak](const CrossVoid&) {
                    if (auto live = weak.lock()) live->Send();
                },
                [](std::exception_ptr) {}, Awaiter::AwaiterFlags::OneChance));
    } catch (...) {
        // Telemetry never reaches its caller.
    }
}

} // namespace

EventLogger::EventLogger(LogLimits limits)
    : m_Repository(kMessageTag, limits.maxLocalCount, limits.maxSendCount, limits.maxLocalKib) {}

void EventLogger::Log(const std::optional<std::string>& eventType, const std::optional<std::string>& eventId,
                      const std::optional<Tools::EventPayload>& extra) {
    EventBean bean;
    // The time is taken here and not at upload, so a record that waits in the store keeps the
    // moment it was logged.
    bean.event_time = Tools::TimeTool::GetISOTimeString();
    bean.event_type = eventType;
    bean.event_id = eventId;
    bean.extra = extra;
    StoreAndSend(*this, m_Repository, std::move(bean));
}

BigDataLogger::BigDataLogger(LogLimits limits)
    : m_Repository(kMessageTag, limits.maxLocalCount, limits.maxSendCount, limits.maxLocalKib) {}

void BigDataLogger::Log(const Tools::EventPayload& extra) { StoreAndSend(*this, m_Repository, extra); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
