/*
 * Passes errors to one sink shared by the whole process, guarded by a mutex; with no sink they are
 * dropped.
 */
#include "client/web/ExceptionLog.h"

#include <mutex>

namespace Manager {

namespace {

std::mutex& SinkLock() {
    static std::mutex s_Lock;
    return s_Lock;
}

std::shared_ptr<IExceptionLog>& Sink() {
    static std::shared_ptr<IExceptionLog> s_Sink;
    return s_Sink;
}

} // namespace

void ExceptionLog::LogException(const std::exception_ptr& error) {
    // The local copy keeps the sink alive once the lock is released, so it runs unlocked and may
    // itself call Set without a deadlock.
    std::shared_ptr<IExceptionLog> sink;
    {
        std::lock_guard<std::mutex> guard(SinkLock());
        sink = Sink();
    }
    if (sink && error) sink->LogException(error);
}

void ExceptionLog::Set(std::shared_ptr<IExceptionLog> sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    Sink() = std::move(sink);
}

void ExceptionLog::Reset() {
    Set(nullptr);
}

} // namespace Manager
