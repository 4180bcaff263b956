#pragma once
// One contract for gzip data and zip archives. Entry names use "/"; a name
// ending in "/" is a folder entry; an entry is named by its path relative to
// the folder being archived. Text overloads use UTF-8, and compressed text
// travels as standard Base64.

#include <cstdint>
#include <string>
#include <vector>

namespace Zipping {

class IZip {
public:
    virtual ~IZip() = default;

    virtual bool AddFile(const std::string& archiveFileName, const std::string& fileName) = 0;
    virtual bool AddFiles(const std::string& archiveFileName, const std::vector<std::string>& fileNames) = 0;
    virtual bool Compress(const std::string& sourcePath, const std::string& archiveFileName, bool overwrite) = 0;
    virtual bool Compress(const std::string& sourceDirectoryName, const std::vector<std::string>& sourceFileNames,
                          const std::string& archiveFileName, bool overwrite) = 0;
    virtual bool Compress(const std::vector<std::string>& sourcePaths, const std::string& archiveFileName,
                          bool overwrite) = 0;
    virtual std::vector<uint8_t> Compress(const std::vector<uint8_t>& input) = 0;
    virtual std::vector<uint8_t> Decompress(const std::vector<uint8_t>& buffer, int index, int count) = 0;
    virtual std::string Compress(const std::string& input) = 0;
    virtual std::vector<uint8_t> Decompress(const std::vector<uint8_t>& input) = 0;
    virtual std::string Decompress(const std::string& input) = 0;
    virtual bool DeleteFile(const std::string& archiveFileName, const std::string& entryName) = 0;
    virtual bool ExtractToDirectory(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                                    bool overwrite) = 0;
    virtual bool ExtractToDirectory(const std::vector<uint8_t>& input, const std::string& destinationDirectoryName,
                                    bool overwrite) = 0;
    virtual bool ExtractToFile(const std::string& archiveFileName, const std::string& entryName,
                               const std::string& destinationFileName, bool overwrite) = 0;
};

} // namespace Zipping
