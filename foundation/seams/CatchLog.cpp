/*
 * Forwards caught-error messages to one installed sink, and drops them while the slot is empty.
 */
#include "foundation/seams/CatchLog.h"

#include <mutex>

namespace Foundation::Seams {

namespace {

std::mutex& SinkLock() {
    static std::mutex s_Lock;
    return s_Lock;
}

std::shared_ptr<ICatchLog>& Sink() {
    static std::shared_ptr<ICatchLog> s_Sink;
    return s_Sink;
}

} // namespace

void CatchLog::DoCatchLog(const std::string& message) {
    std::shared_ptr<ICatchLog> sink;
    {
        std::lock_guard<std::mutex> guard(SinkLock());
        sink = Sink();
    }
    // Called after the lock is released, so a sink may itself report or call Set without
    // deadlocking; the local copy keeps it alive.
    if (sink) sink->DoCatchLog(message);
}

void CatchLog::Set(std::shared_ptr<ICatchLog> sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    Sink() = std::move(sink);
}

void CatchLog::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
