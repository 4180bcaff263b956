#pragma once
// One open zip archive (over libzip): read from a file or from bytes in
// memory, updated in place, or written anew. Changes reach the disk only at
// Close, which writes a temp file and renames it over the archive, so a
// failure never leaves half an archive. An archive left without entries is
// written as an empty zip rather than removed.
//
// Errors throw System::IO exceptions that name the archive and the cause:
// FileNotFoundException for a missing archive, IOException otherwise.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip; // libzip's archive handle

namespace Zipping {

class ZipArchive {
public:
    enum class OpenMode {
        Read,   // an existing archive, checked for consistency
        Update, // an existing archive, changed in place at Close
        Create, // a new archive; an existing file is replaced at Close
    };

    static ZipArchive Open(const std::string& path, OpenMode mode);
    // Read-only over a copy of the bytes.
    static ZipArchive OpenBytes(const std::vector<uint8_t>& bytes);

    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    // Drops unsaved changes.
    ~ZipArchive();

    // Path given to Open, or "<memory>".
    const std::string& Name() const { return m_Name; }

    int64_t EntryCount() const;
    // Entry name as UTF-8 (legacy names are read as code page 437).
    std::string EntryName(int64_t index) const;
    // Exact, case-sensitive lookup.
    std::optional<int64_t> Locate(const std::string& name) const;

    // Password for reading encrypted entries (nullopt: none).
    void SetPassword(const std::optional<std::string>& password);

    // Writes the entry's data to `targetPath` through a temp file in the same
    // folder (renamed over the target at the end), copying at most
    // `chunkSize` bytes at a time. Returns false with *writeError set when
    // the target cannot be written; a read failure of the archive (damage,
    // CRC mismatch, wrong password) throws IOException. Either way no
    // partial target is left behind.
    bool ExtractEntry(int64_t index, const std::string& targetPath, size_t chunkSize, std::string* writeError);

    // Adds (or replaces) entries; the file's bytes are read at Close.
    int64_t AddDirectory(const std::string& name);
    int64_t AddFile(const std::string& name, const std::string& filePath);
    void SetCompressionLevel(int64_t index, int level);
    // Strongest scheme this libzip can write.
    void SetEntryPassword(int64_t index, const std::string& password);
    void SetModifiedTime(int64_t index, std::time_t unixSeconds);
    void Delete(int64_t index);

    // Writes pending changes and closes; IOException on failure (the archive
    // is then left as it was). Closing twice does nothing.
    void Close();
    bool IsOpen() const { return m_Archive != nullptr; }

private:
    ZipArchive(zip* archive, std::string name, OpenMode mode, std::shared_ptr<std::vector<uint8_t>> bytes);
    zip* Handle() const;
    [[noreturn]] void Fail(const std::string& what) const;

    zip* m_Archive = nullptr;
    std::string m_Name;
    OpenMode m_Mode = OpenMode::Read;
    // Keeps an in-memory archive's bytes alive while libzip reads them.
    std::shared_ptr<std::vector<uint8_t>> m_Bytes;
};

} // namespace Zipping
