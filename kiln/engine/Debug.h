#pragma once
// The engine's application log. Any thread may log; every registered handler
// receives (condition, stack trace text, type) on the logging thread, so
// handlers must be thread-safe and quick (telemetry and the log panel queue).

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

// Values as the engine numbers them; several readers map them to texts.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

using LogHandler = std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogAssertion(std::string_view message);
    // Logs "Type: message" of the exception as LogType::Exception.
    static void LogException(const std::exception& error);
    static void LogException(const std::exception_ptr& error);
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Handlers receive every message; the id removes it again.
    static int64_t AddLogHandler(LogHandler handler);
    static void RemoveLogHandler(int64_t id);

    // Console echo to stderr (on by default; tests may switch it off).
    static void SetConsoleOutput(bool enabled);
    static bool ConsoleOutput();

    // Test reset: drops every handler, console echo back on.
    static void ResetForTests();
};

struct LogEntry {
    std::string condition;
    std::string stackTrace;
    LogType type;
};

// Records every log line while it lives, and silences the console echo.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // Number of entries of the type whose condition contains the text.
    size_t Count(LogType type, std::string_view contains = {}) const;
    bool Contains(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex m_Lock;
    std::vector<LogEntry> m_Entries;
    int64_t m_Id;
    bool m_PrevConsole;
};

} // namespace KilnEngine
