#pragma once
// ContentTree: every file of a content folder, read into memory, in ordinal
// order of its path relative to the folder ("/"-separated, case kept).
//
// Names starting with "." (".git", ".DS_Store") are left out, folders with
// their contents. Everything else must be a readable regular file or a
// folder: a missing source folder, a file that can't be read, a link to a
// folder (not followed, so a link can't make the walk loop), a link to a file
// outside the folder (links inside it are read), a device or pipe (reading
// one could block for ever), a name that is not UTF-8 or a path that
// files.bin can't carry (HotFileList::PathFault) is a PackError naming the
// path. Nothing is half read: the first fault ends the
// scan.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace App::Pack {

struct ContentFile {
    std::string path; // relative, "/"-separated
    std::vector<uint8_t> bytes;
};

class ContentTree {
public:
    static ContentTree Scan(const std::string& folder);

    const std::vector<ContentFile>& files() const noexcept { return m_Files; }
    std::vector<ContentFile> TakeFiles() && { return std::move(m_Files); }
    uint64_t totalBytes() const noexcept { return m_TotalBytes; }

private:
    std::vector<ContentFile> m_Files;
    uint64_t m_TotalBytes = 0;
};

} // namespace App::Pack
