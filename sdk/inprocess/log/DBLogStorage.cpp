/*
 * Keeps log records in a map ordered by key, so that iterating from the start meets the oldest
 * first. Save adds a record and trims the store, Batch marks records as in flight and hands out
 * copies, and then Remove or Release settles them by key. m_Bytes has to follow each insertion and
 * erasure, since Trim relies on it.
 */
#include "sdk/inprocess/log/DBLogStorage.h"

#include "sdk/core/tools/TimeTool.h"

#include <utility>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

DBLogStorage::DBLogStorage(size_t maxCount, size_t maxBytes, size_t maxBatch)
    : m_MaxCount(maxCount), m_MaxBytes(maxBytes), m_MaxBatch(maxBatch) {}

void DBLogStorage::InitStorage(const std::string&) { m_Initialized = true; }

int64_t DBLogStorage::Save(std::string text) {
    int64_t key = Tools::TimeTool::GetTimeInMillis();
    // Keys stay unique when two saves share a millisecond or the clock steps back: with a last key
    // of 1000 and a time of 998, the new key is 1001.
    if (key <= lastTimestamp) key = lastTimestamp + 1;
    lastTimestamp = key;
    m_Bytes += text.size();
    m_Store.emplace(key, Stored{std::move(text), false});
    Trim();
    return key;
}

void DBLogStorage::Trim() {
    auto next = m_Store.begin();
    while (next != m_Store.end() && (m_Store.size() > m_MaxCount || m_Bytes > m_MaxBytes)) {
        // Records in flight are skipped, so the store can stay above its bounds while they are
        // out. With a limit of 2 and keys 1 (in flight), 2 and 3, key 2 goes.
        if (next->second.inFlight) {
            ++next;
            continue;
        }
        m_Bytes -= next->second.text.size();
        next = m_Store.erase(next);
        ++m_Dropped;
    }
}

std::vector<DBLogStorage::Entry> DBLogStorage::Batch() {
    std::vector<Entry> batch;
    for (auto& [key, stored] : m_Store) {
        if (batch.size() >= m_MaxBatch) break;
        if (stored.inFlight) continue;
        stored.inFlight = true;
        // The text is copied, so the stored record can be sent again after Release.
        batch.push_back(Entry{key, stored.text});
    }
    return batch;
}

void DBLogStorage::Remove(const std::vector<int64_t>& keys) {
    for (int64_t key : keys) {
        auto found = m_Store.find(key);
        // An unknown or repeated key is skipped, so its bytes are not subtracted twice.
        if (found == m_Store.end()) continue;
        m_Bytes -= found->second.text.size();
        m_Store.erase(found);
    }
}

void DBLogStorage::Release(const std::vector<int64_t>& keys) {
    for (int64_t key : keys) {
        if (auto found = m_Store.find(key); found != m_Store.end()) found->second.inFlight = false;
    }
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
