#pragma once
// Writes generated files under one folder, leaving a file whose content is
// already right untouched: the build then sees no change and recompiles
// nothing that includes it.

#include <filesystem>
#include <string>

namespace Sdk::ContractGen {

class OutputFolder {
public:
    explicit OutputFolder(std::filesystem::path root) : m_Root(std::move(root)) {}

    // True when the file was (re)written. Writes through a temporary file and
    // a rename, so a reader never sees half a file; System errors throw
    // std::filesystem::filesystem_error or std::runtime_error naming the path.
    bool Write(const std::string& relativePath, const std::string& content) const;

private:
    std::filesystem::path m_Root;
};

} // namespace Sdk::ContractGen
