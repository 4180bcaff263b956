/*
 * Joins message and stack trace into one string and cuts the shorter texts from it on demand.
 */
#include "ui/diagnostics/LogInfo.h"

#include "kiln/base/Utf.h"

namespace KilnEngine {

LogInfo::LogInfo(std::string_view condition, std::string_view stackTrace, LogType logType)
    : type(logType), m_ContentLength(condition.size()) {
    fullLogWithStacktrace.reserve(condition.size() + 1 + stackTrace.size());
    fullLogWithStacktrace.append(condition).append(1, '\n').append(stackTrace);
}

std::string LogInfo::Cut(std::string_view text, size_t units) {
    // Byte length bounds the unit count from above: short texts skip the walk.
    if (text.size() < units || System::Text::Utf16Length(text) < units) return std::string(text);
    // With units at 400, a text of 399 units comes back whole, while one of exactly 400 gets the
    // ellipsis too.
    return System::Text::Utf16Substring(text, 0, units) + kEllipsis;
}

const std::string& LogInfo::simpleLog() const {
    // Cut once; changing the full text afterwards would not refresh it.
    if (!_simpleLog) _simpleLog = Cut(logContent(), kSimpleLogUnits);
    return *_simpleLog;
}

std::string LogInfo::DetailText() const { return Cut(fullLogWithStacktrace, kDetailUnits); }

} // namespace KilnEngine
