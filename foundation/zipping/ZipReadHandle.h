#pragma once
// One read-only libzip handle over an archive file or shared bytes. A handle
// is not safe across threads: each worker of an extraction opens its own,
// and handles over the same bytes read them side by side.
//
// Opening reads the entries' DOS times through the C library's time zone
// state, whose own lock the thread checker cannot see, so opens are
// serialised; reading entries needs no lock.
//
// Errors throw System::IOException naming the archive and the cause.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct zip; // libzip's archive handle

namespace Zipping {

class ZipReadHandle {
public:
    // Called after each chunk is written, with the chunk's byte count.
    using ChunkHook = std::function<void(int64_t)>;

    // `checkConsistency` also compares every local header with the central
    // directory (once per archive is enough; further handles may skip it).
    static ZipReadHandle OpenFile(const std::string& path, bool checkConsistency = true);
    // Reads `bytes` in place; the handle keeps them alive.
    static ZipReadHandle OpenBytes(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string name,
                                   bool checkConsistency = true);

    ZipReadHandle(ZipReadHandle&& other) noexcept;
    ZipReadHandle& operator=(ZipReadHandle&& other) noexcept;
    ZipReadHandle(const ZipReadHandle&) = delete;
    ZipReadHandle& operator=(const ZipReadHandle&) = delete;
    ~ZipReadHandle();

    const std::string& Name() const { return m_Name; }
    int64_t EntryCount() const;
    // UTF-8 (legacy names read as code page 437).
    std::string EntryName(int64_t index) const;

    // Copies the entry into `targetPath` through `buffer`, a chunk at a time,
    // and returns the bytes written. The data goes to a temp file in the same
    // folder that is renamed over the target at the end, so a damaged entry
    // (or a failed write) leaves no target and no temp file behind.
    int64_t ExtractEntry(int64_t index, const std::string& targetPath, std::span<uint8_t> buffer,
                         const ChunkHook& onChunk) const;

private:
    ZipReadHandle(zip* archive, std::string name, std::shared_ptr<const std::vector<uint8_t>> bytes);
    zip* Handle() const;

    zip* m_Archive = nullptr;
    std::string m_Name;
    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;
};

} // namespace Zipping
