#pragma once
// Zip archives through a second, entry-by-entry writer and a sequential
// reader: archives from a folder and a file list or from files and folders
// (optionally with a password), and extraction to a folder (optionally with
// a password). The rest of the contract throws System::Exception "未实现".
//
// Extraction always replaces existing files. An entry whose name would land
// outside the destination folder counts as a failed file; a damaged archive
// or a wrong password throws (System::IO exceptions).

#include "foundation/Singleton.h"
#include "foundation/zipping/IZip.h"
#include "foundation/zipping/ZipWriter.h"

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace Zipping {

class SharpZip : public Singleton<SharpZip>, public IZip {
public:
    static constexpr const char* NotImplementedText = "未实现";
    static constexpr int CompressionLevel = 6;
    static constexpr size_t CopyBufferSize = 2048;

    SharpZip() = default;

    bool AddFile(const std::string& archiveFileName, const std::string& fileName) override;
    bool AddFiles(const std::string& archiveFileName, const std::vector<std::string>& fileNames) override;
    bool Compress(const std::string& sourcePath, const std::string& archiveFileName, bool overwrite) override;
    // Each listed file inside the folder, in list order; the first file that
    // cannot be added ends the archive there (false).
    bool Compress(const std::string& sourceDirectoryName, const std::vector<std::string>& sourceFileNames,
                  const std::string& archiveFileName, bool overwrite) override;
    bool Compress(const std::vector<std::string>& sourcePaths, const std::string& archiveFileName,
                  bool overwrite) override;
    std::vector<uint8_t> Compress(const std::vector<uint8_t>& input) override;
    std::vector<uint8_t> Decompress(const std::vector<uint8_t>& buffer, int index, int count) override;
    std::string Compress(const std::string& input) override;
    std::vector<uint8_t> Decompress(const std::vector<uint8_t>& input) override;
    std::string Decompress(const std::string& input) override;
    bool DeleteFile(const std::string& archiveFileName, const std::string& entryName) override;
    // UnzipFile without a password; `overwrite` is not used.
    bool ExtractToDirectory(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                            bool overwrite) override;
    bool ExtractToDirectory(const std::vector<uint8_t>& input, const std::string& destinationDirectoryName,
                            bool overwrite) override;
    bool ExtractToFile(const std::string& archiveFileName, const std::string& entryName,
                       const std::string& destinationFileName, bool overwrite) override;

    // Parts that are neither null nor empty joined with "/", backslashes turned into "/".
    static std::string PathCombine(const std::vector<std::string>& paths);
    // Backslashes turned into "/", ASCII letters lower-cased.
    static std::string NormalizePath(const std::string& path);

    // Extracts every entry in order. False when the stream is null or the
    // destination empty, and when a file cannot be written (the rest is then
    // not extracted); the stream is read to its end and, when it is a file
    // stream, closed.
    static bool UnzipFile(std::istream* inputStream, const std::string& destinationDirectoryName,
                          const std::optional<std::string>& password);
    // False at once for empty bytes or an empty destination.
    static bool UnzipFile(const std::vector<uint8_t>& input, const std::string& destinationDirectoryName,
                          const std::optional<std::string>& password);
    // A missing archive throws System::IO::FileNotFoundException.
    static bool UnzipFile(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                          const std::optional<std::string>& password);

    // Existing folders (recursively) and files, in order, at level 6 with the
    // password (none when null or empty); other paths are skipped. The first
    // folder or file that fails ends the archive there (false).
    static bool Zip(const std::vector<std::string>& paths, const std::string& archiveFileName,
                    const std::optional<std::string>& password);
    // "<parent>/<folder name>/" plus its files, then its subfolders the same
    // way; a file that fails is skipped, a subfolder that fails fails this one.
    static bool ZipDirectory(const std::string& path, const std::string& parentPath, ZipWriter& writer);
    // "<parent>/<file name>"; false when the file cannot be read or added.
    static bool ZipFile(const std::string& path, const std::string& parentPath, ZipWriter& writer);
};

} // namespace Zipping
