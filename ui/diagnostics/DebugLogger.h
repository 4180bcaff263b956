#pragma once
// DebugLogger: a logging facade that puts the local time in front of a
// message: FORMAT filled with the hour, minute, second and millisecond as
// plain numbers (09:05:03.007 reads "9:5:3.7: message"). The object and
// format overloads and the error-object overloads do nothing. Any thread.

#include <exception>
#include <string>
#include <vector>

namespace KilnEngine {

class DebugLogger {
public:
    static constexpr const char* CONDITION = "DEBUG";
    static constexpr const char* FORMAT = "{0}:{1}:{2}.{3}: {4}";

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    // At the error level.
    static void LogException(const std::string& message);

    // These print nothing.
    static void Log(const std::string& format, const std::vector<std::string>& args);
    static void LogWarning(const std::string& format, const std::vector<std::string>& args);
    static void LogError(const std::string& format, const std::vector<std::string>& args);
    static void LogException(const std::string& format, const std::vector<std::string>& args);
    static void LogException(const std::exception_ptr& error);
    static void LogException(const std::string& message, const std::exception_ptr& error);

    // The message with the local time in front.
    static std::string Stamp(const std::string& message);
};

} // namespace KilnEngine
