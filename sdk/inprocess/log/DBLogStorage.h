#pragma once
// A repository's store: record texts under unique, increasing keys (the
// time in milliseconds, or one more than the last key). In memory only.
//
// Bounded: beyond maxCount records or maxBytes of text the oldest records
// not in flight give way (the newest one too, when it alone does not fit),
// and are counted as dropped; a batch holds at most maxBatch records, oldest
// first, is in flight until it is removed or released, and is removed by the
// keys it was read with (a record whose text would not come out the same
// again still leaves). So every record is delivered or dropped, never both.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

class DBLogStorage {
public:
    struct Entry {
        int64_t key = 0;
        std::string text;
    };

    DBLogStorage(size_t maxCount, size_t maxBytes, size_t maxBatch);

    void InitStorage(const std::string& index);
    void InitDatabase(const std::string& index) { InitStorage(index); }
    bool IsInitialized() const noexcept { return m_Initialized; }

    // The key of the stored text.
    int64_t Save(std::string text);
    // The oldest records not in flight, at most the batch bound; in flight from now on.
    std::vector<Entry> Batch();
    // The sent batch leaves the store.
    void Remove(const std::vector<int64_t>& keys);
    // A batch that did not go is back among the stored records.
    void Release(const std::vector<int64_t>& keys);

    size_t Count() const noexcept { return m_Store.size(); }
    size_t Bytes() const noexcept { return m_Bytes; }
    // Records that gave way to the bounds.
    int64_t Dropped() const noexcept { return m_Dropped; }

private:
    size_t m_MaxCount;
    size_t m_MaxBytes;
    size_t m_MaxBatch;
    int64_t lastTimestamp = 0;
    bool m_Initialized = false;
    struct Stored {
        std::string text;
        bool inFlight = false;
    };
    void Trim();

    std::map<int64_t, Stored> m_Store;
    size_t m_Bytes = 0;
    int64_t m_Dropped = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
