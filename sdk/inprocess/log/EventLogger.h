#pragma once
// The two record streams' loggers: events ("brenn_event") and big-data
// records ("big_data"), each over its own bounded store (100 records,
// 200 KiB, batches of 100). Log stores the record and starts the send loop;
// nothing reaches the caller, a record that cannot be stored is dropped.

#include "sdk/core/EventPayload.h"
#include "sdk/inprocess/absobject/AbsLogger.h"
#include "sdk/inprocess/log/EventBean.h"
#include "sdk/inprocess/log/StorageRepository.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

struct LogLimits {
    static constexpr int64_t kMaxLocalCount = 100;
    static constexpr int64_t kMaxSendCount = 100;
    static constexpr int64_t kMaxLocalKib = 200;
    int64_t maxLocalCount = kMaxLocalCount;
    int64_t maxSendCount = kMaxSendCount;
    int64_t maxLocalKib = kMaxLocalKib;
};

class EventLogger : public AbsObject::AbsLogger<EventBean> {
public:
    static constexpr const char* kMessageTag = "brenn_event";

    explicit EventLogger(LogLimits limits = {});
    void Log(const std::optional<std::string>& eventType, const std::optional<std::string>& eventId,
             const std::optional<Tools::EventPayload>& extra);

    std::string messageTag() const override { return kMessageTag; }
    StorageRepository<EventBean>& repository() override { return m_Repository; }

private:
    StorageRepository<EventBean> m_Repository;
};

class BigDataLogger : public AbsObject::AbsLogger<Tools::EventPayload> {
public:
    static constexpr const char* kMessageTag = "big_data";

    explicit BigDataLogger(LogLimits limits = {});
    void Log(const Tools::EventPayload& extra);

    std::string messageTag() const override { return kMessageTag; }
    StorageRepository<Tools::EventPayload>& repository() override { return m_Repository; }

private:
    StorageRepository<Tools::EventPayload> m_Repository;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
