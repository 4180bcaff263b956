#pragma once
// TolvaneLogger: the static entry of the SDK's telemetry. Event records one
// event, DoMonitor one big-data record unchanged; both return at once and
// never fail. They go to a DefaultLogService of its own, made on first use.
//
// From the main thread a call goes straight in. From any other thread (the
// network statistics timer, pool work) it is queued, at most kMaxHandOver
// calls (beyond that new ones are dropped and counted), and the main loop
// takes the queue in at its next update step; Install (on the main thread,
// at start) puts that step in place.

#include "sdk/core/EventPayload.h"
#include "sdk/inprocess/log/DefaultLogService.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

class TolvaneLogger {
public:
    static constexpr size_t kMaxHandOver = 1000;

    static void Event(const std::optional<std::string>& eventType, const std::optional<std::string>& eventId,
                      const std::optional<Tools::EventPayload>& extra);
    static void DoMonitor(const std::optional<Tools::EventPayload>& extra);

    // Main thread: the update step that takes other threads' calls in.
    static void Install();
    static DefaultLogService& logService();
    // Calls from other threads dropped at the hand-over's bound.
    static int64_t DroppedHandOvers();

    // Tests: a new service with these limits, the queue emptied.
    static void ResetForTests(LogLimits limits = {});
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
