#pragma once
// LogCaptureList: the debug log panel's capture list (LogPanel._allLogs),
// oldest first, shared by every logging thread and the panel. One lock
// guards the entries and the sequence numbers, so numbers rise in list
// order. Reaching REDUCE_THRESHOLE entries cuts the oldest
// REDUCE_THRESHOLE - MAX_LOG_COUNT in one step; each cut is counted, so a
// view showing the whole list knows its rows moved.
//
// Sequence numbers start after -2147483648 and wrap past 2147483647 back
// to -2147483648 (unsigned arithmetic, no overflow).

#include "ui/diagnostics/LogInfo.h"

#include <cstddef>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

namespace KilnEngine {

class LogCaptureList {
public:
    static constexpr size_t MAX_LOG_COUNT = 10000;
    static constexpr size_t REDUCE_THRESHOLE = 11000;

    // Numbers the entry, appends it and cuts the list back when due; the
    // entry comes back with its number. Any thread.
    void Append(LogInfo& info);

    size_t Count() const;
    // A copy of the entry at `index` (its short form cached first); false
    // past the end.
    bool TryGet(size_t index, LogInfo& out) const;
    // Calls fn(const LogInfo&) for every entry, oldest first, holding the lock.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        std::lock_guard<std::mutex> hold(m_Lock);
        for (const LogInfo& info : m_Logs) fn(info);
    }
    void Clear();
    // Cuts so far.
    uint64_t TrimCount() const;

    // Empty, the next number following `lastSequence`.
    void ResetForTests(int32_t lastSequence = INT32_MIN);

private:
    static constexpr uint32_t kSeedStart = 0x80000000u; // -2147483648

    mutable std::mutex m_Lock;
    std::vector<LogInfo> m_Logs;
    uint32_t m_SequenceSeed = kSeedStart;
    uint64_t m_Trims = 0;
};

} // namespace KilnEngine
