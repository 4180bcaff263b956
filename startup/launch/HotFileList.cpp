/*
 * Keeps entries in line order in a vector, beside a hash index from path to position that makes
 * lookups quick and duplicates visible.
 */
#include "startup/launch/HotFileList.h"

namespace Launch {

bool HotFileList::Add(HotFileInfo info) {
    // The size is read before the push, so it is the new entry's position.
    auto [slot, added] = m_Index.try_emplace(info.Path, m_Entries.size());
    if (!added) return false;
    m_Entries.push_back(std::move(info));
    return true;
}

const HotFileInfo* HotFileList::Find(std::string_view path) const {
    const auto found = m_Index.find(std::string(path));
    return found == m_Index.end() ? nullptr : &m_Entries[found->second];
}

int64_t HotFileList::TotalBytes() const noexcept {
    int64_t total = 0;
    for (const HotFileInfo& entry : m_Entries) total += entry.ByteSize;
    return total;
}

} // namespace Launch
