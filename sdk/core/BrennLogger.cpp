/*
 * Forwards messages to the engine log behind one process-wide switch. Each logging call that can
 * write asks Enabled() first, so a change made by OpenLog applies from the next message on,
 * without any setup order.
 */
#include "sdk/core/BrennLogger.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SystemInfo.h"

#include <atomic>

namespace Wendal::Cross::Impl {

namespace {

// Read by every SDK thread that logs, so it is atomic.
std::atomic<bool> s_IsOpenLog{false};

} // namespace

void BrennLogger::OpenLog(bool flag) { s_IsOpenLog.store(flag); }

// Reports the switch alone: in a debug build this can be false while messages are still written.
bool BrennLogger::IsOpenLog() { return s_IsOpenLog.load(); }

// Either condition is enough, so OpenLog(false) does not silence a debug build.
bool BrennLogger::Enabled() { return KilnEngine::SystemInfo::IsDebugBuild() || s_IsOpenLog.load(); }

void BrennLogger::Log(std::string_view message) {
    if (Enabled()) KilnEngine::Debug::Log(message);
}

void BrennLogger::LogWarning(std::string_view message) {
    if (Enabled()) KilnEngine::Debug::LogWarning(message);
}

void BrennLogger::LogError(std::string_view message) {
    if (Enabled()) KilnEngine::Debug::LogError(message);
}

void BrennLogger::LogException(const std::exception_ptr& exception) {
    if (Enabled()) KilnEngine::Debug::LogException(exception);
}

void BrennLogger::LogException(const std::exception& exception) {
    if (Enabled()) KilnEngine::Debug::LogException(exception);
}

void BrennLogger::LogAssertion(std::string_view) {}

} // namespace Wendal::Cross::Impl
