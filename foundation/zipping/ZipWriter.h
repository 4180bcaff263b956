#pragma once
// Writes a new zip archive entry by entry at one deflate level, optionally
// protecting every entry with a password. The archive appears on disk when
// Finish (or the destructor, with what has been put so far) closes it; an
// existing file of that name is replaced then.

#include "foundation/zipping/ZipArchive.h"

#include <ctime>
#include <optional>
#include <string>

namespace Zipping {

class ZipWriter {
public:
    // IOException when the archive cannot be started.
    ZipWriter(const std::string& archiveFileName, int level, std::optional<std::string> password);
    // Closes with what has been put; a failure then is logged, not thrown.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `name` ends in "/" (added when missing). Size 0.
    void PutDirectory(const std::string& name, std::time_t modified);
    // The file's bytes are read when the archive is written.
    void PutFile(const std::string& name, const std::string& filePath, std::time_t modified);

    // Writes and closes the archive; IOException on failure. Once only.
    void Finish();

    const std::string& ArchiveName() const { return m_Archive.Name(); }

private:
    ZipArchive m_Archive;
    int m_Level;
    std::optional<std::string> m_Password;
};

} // namespace Zipping
