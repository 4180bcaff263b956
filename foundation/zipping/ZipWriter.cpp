/*
 * Builds a new zip archive entry by entry, applying one compression level and one optional
 * password to its files. The Put calls only queue entries in the ZipArchive; Finish writes them
 * and throws on failure.
 */
#include "foundation/zipping/ZipWriter.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

namespace Zipping {

ZipWriter::ZipWriter(const std::string& archiveFileName, int level, std::optional<std::string> password)
    : m_Archive(ZipArchive::Open(archiveFileName, ZipArchive::OpenMode::Create)),
      m_Level(level),
      m_Password(std::move(password)) {}

ZipWriter::~ZipWriter() {
    if (!m_Archive.IsOpen()) return;
    // Destructors must not throw, so a failed write is only logged here. Call Finish to learn of
    // it.
    try {
        m_Archive.Close();
    } catch (const std::exception& e) {
        KilnEngine::Debug::LogError(std::string("ZipWriter: ") + e.what());
    }
}

void ZipWriter::PutDirectory(const std::string& name, std::time_t modified) {
    const int64_t index = m_Archive.AddDirectory(name);
    m_Archive.SetModifiedTime(index, modified);
}

void ZipWriter::PutFile(const std::string& name, const std::string& filePath, std::time_t modified) {
    const int64_t index = m_Archive.AddFile(name, filePath);
    m_Archive.SetCompressionLevel(index, m_Level);
    // An empty password counts as none, so the entry stays unencrypted.
    if (m_Password && !m_Password->empty()) m_Archive.SetEntryPassword(index, *m_Password);
    m_Archive.SetModifiedTime(index, modified);
}

void ZipWriter::Finish() { m_Archive.Close(); }

} // namespace Zipping
