#pragma once
// gzip for bytes and texts, and zip archives over libzip. Used through its
// single instance (Singleton<GZip>::Instance()); keeps no state, so any
// thread may call.
//
// Decompress throws System::IO::InvalidDataException for data that is not
// whole, intact gzip (no partial result); callers that accept plain text
// catch it and read the bytes as text.
//
// Archive operations answer false for a missing archive, an empty list, an
// existing archive without `overwrite`, or nothing to do. Extracting to a
// folder catches every failure (false, with an error log); an entry whose
// name would land outside the folder (absolute, or climbing out with "..")
// refuses the whole archive before anything is written. The other archive
// operations throw System::IO exceptions for I/O and archive failures.

#include "foundation/Singleton.h"
#include "foundation/zipping/IZip.h"
#include "foundation/zipping/ZipArchive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zipping {

class GZip : public Singleton<GZip>, public IZip {
public:
    GZip() = default;

    // Adds each existing file as an entry named by its file name alone,
    // replacing an entry of the same name.
    bool AddFile(const std::string& archiveFileName, const std::string& fileName) override;
    bool AddFiles(const std::string& archiveFileName, const std::vector<std::string>& fileNames) override;
    bool Compress(const std::string& sourcePath, const std::string& archiveFileName, bool overwrite) override;
    // Each listed file inside the folder becomes an entry named by its path
    // below it; files outside it or missing are left out.
    bool Compress(const std::string& sourceDirectoryName, const std::vector<std::string>& sourceFileNames,
                  const std::string& archiveFileName, bool overwrite) override;
    // Folders become "<name>/" plus every file below them, named from the
    // folder's own name on; files are named by their file name alone. An
    // existing archive is deleted (with `overwrite`) before anything else.
    bool Compress(const std::vector<std::string>& sourcePaths, const std::string& archiveFileName,
                  bool overwrite) override;
    std::vector<uint8_t> Compress(const std::vector<uint8_t>& input) override;
    // ArgumentOutOfRangeException for a range outside the buffer.
    std::vector<uint8_t> Decompress(const std::vector<uint8_t>& buffer, int index, int count) override;
    std::string Compress(const std::string& input) override;
    std::vector<uint8_t> Decompress(const std::vector<uint8_t>& input) override;
    // System::FormatException for text that is not Base64. Invalid UTF-8 in
    // the result reads as U+FFFD.
    std::string Decompress(const std::string& input) override;
    // True also when the archive has no such entry.
    bool DeleteFile(const std::string& archiveFileName, const std::string& entryName) override;
    // Without `overwrite` existing files are kept and only missing ones
    // written; folder entries are made either way.
    bool ExtractToDirectory(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                            bool overwrite) override;
    bool ExtractToDirectory(const std::vector<uint8_t>& input, const std::string& destinationDirectoryName,
                            bool overwrite) override;
    // False when the entry is missing (the destination is then left as it
    // was) or the destination exists without `overwrite`.
    bool ExtractToFile(const std::string& archiveFileName, const std::string& entryName,
                       const std::string& destinationFileName, bool overwrite) override;

private:
    // Every entry of the archive into the folder, in archive order.
    void ExtractFiles(ZipArchive& archive, const std::string& destinationDirectoryName, bool overwrite);
};

} // namespace Zipping
