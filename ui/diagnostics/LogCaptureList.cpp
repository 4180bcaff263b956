/*
 * Stores captured messages for the panel and hands them out by copy, by walk or as queued notices,
 * under one mutex. Both append calls build the entry before locking and then share AppendLocked.
 * List and notice queue hold the same shared entry, so one that is trimmed or cleared from the
 * list still lives until its notice is taken.
 */
#include "ui/diagnostics/LogCaptureList.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace KilnEngine {

void LogCaptureList::AppendLocked(const std::shared_ptr<LogInfo>& info, std::vector<std::shared_ptr<LogInfo>>& cut) {
    info->sequence = static_cast<int32_t>(++m_SequenceSeed);
    m_Logs.push_back(info);
    // The 11000th entry triggers a cut of 1000 and leaves 10000, so the next cut is 1000 captures
    // away.
    if (m_Logs.size() < REDUCE_THRESHOLE) return;
    const auto end = m_Logs.begin() + static_cast<std::ptrdiff_t>(REDUCE_THRESHOLE - MAX_LOG_COUNT);
    cut.assign(std::make_move_iterator(m_Logs.begin()), std::make_move_iterator(end));
    m_Logs.erase(m_Logs.begin(), end);
    ++m_Trims;
}

LogCaptureList::Entry LogCaptureList::Append(LogInfo info) {
    auto stored = std::make_shared<LogInfo>(std::move(info));
    std::vector<std::shared_ptr<LogInfo>> cut;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        AppendLocked(stored, cut);
    }
    return stored;
}

bool LogCaptureList::AppendWithNotice(LogInfo info) {
    auto stored = std::make_shared<LogInfo>(std::move(info));
    std::vector<std::shared_ptr<LogInfo>> cut;
    std::lock_guard<std::mutex> hold(m_Lock);
    AppendLocked(stored, cut);
    m_Notices.push_back(std::move(stored));
    const bool first = m_Notices.size() == 1;
    // The cut entries are freed after the lock is let go (declared before it).
    return first;
}

void LogCaptureList::TakeNotices(std::vector<Entry>& out) {
    out.clear();
    std::lock_guard<std::mutex> hold(m_Lock);
    out.swap(m_Notices);
}

size_t LogCaptureList::Count() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Logs.size();
}

bool LogCaptureList::TryGet(size_t index, LogInfo& out) const {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (index >= m_Logs.size()) return false;
    // Fills the cache on the stored entry, so later copies of it come with the short text ready.
    m_Logs[index]->simpleLog();
    out = *m_Logs[index];
    return true;
}

void LogCaptureList::Clear() {
    // Declared before the lock, so the old entries are freed after it is released; numbering,
    // notices and the trim count carry on.
    std::deque<std::shared_ptr<LogInfo>> cleared;
    std::lock_guard<std::mutex> hold(m_Lock);
    cleared.swap(m_Logs);
}

uint64_t LogCaptureList::TrimCount() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Trims;
}

void LogCaptureList::ResetForTests(int32_t lastSequence) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Logs.clear();
    m_Logs.shrink_to_fit();
    m_Notices.clear();
    m_SequenceSeed = static_cast<uint32_t>(lastSequence);
    m_Trims = 0;
}

} // namespace KilnEngine
