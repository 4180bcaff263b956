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
//
// Entries captured off the main thread also wait in a notice queue (in
// capture order) until the main thread takes them, so one main-thread
// action announces a whole run of them.

#include "ui/diagnostics/LogInfo.h"

#include <cstddef>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace KilnEngine {

class LogCaptureList {
public:
    static constexpr size_t MAX_LOG_COUNT = 10000;
    static constexpr size_t REDUCE_THRESHOLE = 11000;

    using Entry = std::shared_ptr<const LogInfo>;

    // Numbers the entry, appends it and cuts the list back when due; the
    // stored entry comes back. Any thread. The lock is held only to number
    // and link entries: copies are made and cut entries freed outside it.
    Entry Append(LogInfo info);
    // Append, and the entry joins the notice queue; true when the queue was
    // empty (the taker must be asked for).
    bool AppendWithNotice(LogInfo info);
    // Moves the waiting notices to `out` (emptied first), oldest first.
    void TakeNotices(std::vector<Entry>& out);

    size_t Count() const;
    // A copy of the entry at `index` (its short form cached first); false
    // past the end.
    bool TryGet(size_t index, LogInfo& out) const;
    // Calls fn(const LogInfo&) for every entry, oldest first, holding the lock.
    // Answers the last number given, so a walker knows which later
    // entries it has not seen.
    template <class Fn>
    int32_t ForEach(Fn&& fn) const {
        std::lock_guard<std::mutex> hold(m_Lock);
        for (const std::shared_ptr<LogInfo>& info : m_Logs) fn(*info);
        return static_cast<int32_t>(m_SequenceSeed);
    }
    // Whether number `a` was given after `b` (within half the number range).
    static bool IsAfter(int32_t a, int32_t b) noexcept {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) > 0;
    }
    void Clear();
    // Cuts so far.
    uint64_t TrimCount() const;

    // Empty, the next number following `lastSequence`.
    void ResetForTests(int32_t lastSequence = INT32_MIN);

private:
    static constexpr uint32_t kSeedStart = 0x80000000u; // -2147483648

    mutable std::mutex m_Lock;
    // Links the entry (numbered) under the lock; the entries cut go to `cut`.
    void AppendLocked(const std::shared_ptr<LogInfo>& info, std::vector<std::shared_ptr<LogInfo>>& cut);

    std::deque<std::shared_ptr<LogInfo>> m_Logs;
    std::vector<Entry> m_Notices;
    uint32_t m_SequenceSeed = kSeedStart;
    uint64_t m_Trims = 0;
};

} // namespace KilnEngine
