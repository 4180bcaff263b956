#pragma once
// The SDK's debug logger. It writes to the engine's log only in a debug build
// (KilnEngine::SystemInfo::IsDebugBuild()) or after OpenLog(true); otherwise
// every call is a no-op. LogAssertion never writes.

#include <exception>
#include <string_view>

namespace Wendal::Cross::Impl {

class BrennLogger {
public:
    static void OpenLog(bool flag);
    static bool IsOpenLog();

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception_ptr& exception);
    static void LogException(const std::exception& exception);
    static void LogAssertion(std::string_view message);

    // Switch back to closed (tests).
    static void ResetForTests() { OpenLog(false); }

private:
    static bool Enabled();
};

} // namespace Wendal::Cross::Impl
