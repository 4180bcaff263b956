#pragma once
// Where the web managers hand failures they swallow (the debug logger's
// exception entry, which prints nothing for an error object). The default
// discards them; the log panel step can install a real sink and tests a
// recorder. Any thread.

#include <exception>
#include <memory>

namespace Manager {

class IExceptionLog {
public:
    virtual ~IExceptionLog() = default;
    virtual void LogException(const std::exception_ptr& error) = 0;
};

class ExceptionLog {
public:
    static void LogException(const std::exception_ptr& error);
    // Null goes back to the discarding default.
    static void Set(std::shared_ptr<IExceptionLog> sink);
    static void Reset();
};

} // namespace Manager
