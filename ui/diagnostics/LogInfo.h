#pragma once
// LogInfo: one message the debug log panel captured (LogPanel.LogInfo).
// Lengths are UTF-16 units, as the game counts them; the short form and the
// detail text are cut there without splitting a surrogate pair.

#include "kiln/engine/Debug.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KilnEngine {

struct LogInfo {
    // A row shows this many units before "..." (messages this long or longer are cut).
    static constexpr size_t kSimpleLogUnits = 400;
    // The detail view shows this many units before "...".
    static constexpr size_t kDetailUnits = 16000;
    static constexpr const char* kEllipsis = "...";

    LogInfo() = default;
    LogInfo(std::string_view condition, std::string_view stackTrace, LogType logType);

    int32_t sequence = 0;
    // The frame of a main-thread capture; -1 for another thread's.
    int32_t frame = 0;
    LogType type = LogType::Log;
    // message + "\n" + stack trace.
    std::string fullLogWithStacktrace;

    // The message: the front of fullLogWithStacktrace (one text, one allocation a capture).
    std::string_view logContent() const noexcept {
        return std::string_view(fullLogWithStacktrace).substr(0, m_ContentLength);
    }

    // The message, or its first 400 units and "..." (cached).
    const std::string& simpleLog() const;
    // fullLogWithStacktrace, or its first 16000 units and "...".
    std::string DetailText() const;

    // The first `units` UTF-16 units and "..." when the text has that many
    // or more; else the text itself.
    static std::string Cut(std::string_view text, size_t units);

private:
    size_t m_ContentLength = 0;
    mutable std::optional<std::string> _simpleLog;
};

} // namespace KilnEngine
