#pragma once
// LogInfo: one message the debug log panel captured (LogPanel.LogInfo).
// Lengths are UTF-16 units, as the game counts them; the short form and the
// detail text are cut there without splitting a surrogate pair.

#include "kiln/engine/Debug.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace KilnEngine {

struct LogInfo {
    // A row shows this many units before "..." (messages this long or longer are cut).
    static constexpr size_t kSimpleLogUnits = 400;
    // The detail view shows this many units before "...".
    static constexpr size_t kDetailUnits = 16000;
    static constexpr const char* kEllipsis = "...";

    int32_t sequence = 0;
    // The frame of a main-thread capture; -1 for another thread's.
    int32_t frame = 0;
    LogType type = LogType::Log;
    std::string logContent;
    std::string fullLogWithStacktrace;

    // The message, or its first 400 units and "..." (cached).
    const std::string& simpleLog() const;
    // fullLogWithStacktrace, or its first 16000 units and "...".
    std::string DetailText() const;

    // The first `units` UTF-16 units and "..." when the text has that many
    // or more; else the text itself.
    static std::string Cut(const std::string& text, size_t units);

private:
    mutable std::optional<std::string> _simpleLog;
};

} // namespace KilnEngine
