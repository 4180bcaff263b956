#include "ui/diagnostics/LogInfo.h"

#include "kiln/base/Utf.h"

namespace KilnEngine {

std::string LogInfo::Cut(const std::string& text, size_t units) {
    // Byte length bounds the unit count from above: short texts skip the walk.
    if (text.size() < units || System::Text::Utf16Length(text) < units) return text;
    return System::Text::Utf16Substring(text, 0, units) + kEllipsis;
}

const std::string& LogInfo::simpleLog() const {
    if (!_simpleLog) _simpleLog = Cut(logContent, kSimpleLogUnits);
    return *_simpleLog;
}

std::string LogInfo::DetailText() const { return Cut(fullLogWithStacktrace, kDetailUnits); }

} // namespace KilnEngine
