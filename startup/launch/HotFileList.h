#pragma once
// Launch::HotFileList: a parsed hot-update list, the table from path to
// HotFileInfo that keeps the order of the list's lines. A path is in it at
// most once. A plain value; parse one with HotFileListParser.

#include "startup/launch/HotFileInfo.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Launch {

class HotFileList {
public:
    static constexpr const char* TypeName = "Launch.HotFileList";

    HotFileList() = default;

    // Appends the entry; false (and nothing changes) when its path is already listed.
    bool Add(HotFileInfo info);
    // The entry of the path, or null.
    const HotFileInfo* Find(std::string_view path) const;
    bool Contains(std::string_view path) const { return Find(path) != nullptr; }

    size_t Count() const noexcept { return m_Entries.size(); }
    bool Empty() const noexcept { return m_Entries.empty(); }
    // In line order.
    const std::vector<HotFileInfo>& Entries() const noexcept { return m_Entries; }
    std::vector<HotFileInfo>::const_iterator begin() const noexcept { return m_Entries.begin(); }
    std::vector<HotFileInfo>::const_iterator end() const noexcept { return m_Entries.end(); }

    // Sum of every entry's ByteSize (64-bit).
    int64_t TotalBytes() const noexcept;

    friend bool operator==(const HotFileList& a, const HotFileList& b) { return a.m_Entries == b.m_Entries; }

private:
    std::vector<HotFileInfo> m_Entries;
    std::unordered_map<std::string, size_t> m_Index;
};

} // namespace Launch
