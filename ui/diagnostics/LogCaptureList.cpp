#include "ui/diagnostics/LogCaptureList.h"

#include <cstddef>

namespace KilnEngine {

void LogCaptureList::Append(LogInfo& info) {
    std::lock_guard<std::mutex> hold(m_Lock);
    info.sequence = static_cast<int32_t>(++m_SequenceSeed);
    m_Logs.push_back(info);
    if (m_Logs.size() >= REDUCE_THRESHOLE) {
        m_Logs.erase(m_Logs.begin(), m_Logs.begin() + static_cast<std::ptrdiff_t>(REDUCE_THRESHOLE - MAX_LOG_COUNT));
        ++m_Trims;
    }
}

size_t LogCaptureList::Count() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Logs.size();
}

bool LogCaptureList::TryGet(size_t index, LogInfo& out) const {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (index >= m_Logs.size()) return false;
    m_Logs[index].simpleLog();
    out = m_Logs[index];
    return true;
}

void LogCaptureList::Clear() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Logs.clear();
}

uint64_t LogCaptureList::TrimCount() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Trims;
}

void LogCaptureList::ResetForTests(int32_t lastSequence) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Logs.clear();
    m_Logs.shrink_to_fit();
    m_SequenceSeed = static_cast<uint32_t>(lastSequence);
    m_Trims = 0;
}

} // namespace KilnEngine
