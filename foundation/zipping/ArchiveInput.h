#pragma once
// The archive a background unzipper reads: a file on disk or bytes in
// memory. Fixed once made, so the workers of one extraction share it and
// each opens its own ZipReadHandle over it.

#include "foundation/zipping/ZipReadHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zipping {

class ArchiveInput {
public:
    // Opens the file for reading to learn its length. IOException (or
    // FileNotFoundException) naming the file and the cause when it can't be
    // read or is not a regular file.
    static std::shared_ptr<const ArchiveInput> OpenFile(const std::string& path);
    static std::shared_ptr<const ArchiveInput> FromBytes(std::vector<uint8_t> bytes, std::string name);

    // Bytes of the archive (its compressed length).
    int64_t Length() const { return m_Length; }
    // The file's path, or the name given with the bytes.
    const std::string& Name() const { return m_Name; }

    // A new handle of the caller's own; IOException for a damaged or foreign
    // archive. See ZipReadHandle for `checkConsistency`.
    ZipReadHandle OpenHandle(bool checkConsistency = true) const;

    ArchiveInput(std::string name, int64_t length, std::shared_ptr<const std::vector<uint8_t>> bytes);

private:
    std::string m_Name;
    int64_t m_Length = 0;
    // Null for a file.
    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;
};

} // namespace Zipping
