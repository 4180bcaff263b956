/*
 * Compares a generated file with what is on disk and replaces it only when they differ.
 */
#include "sdk/contractgen/OutputFolder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Sdk::ContractGen {

bool OutputFolder::Write(const std::string& relativePath, const std::string& content) const {
    const std::filesystem::path path = m_Root / relativePath;
    {
        // The block closes the file before the rename below, which can fail on Windows while the
        // target is open.
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (old == content) return false;
        }
    }
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        // Closing flushes the buffer, so a full disk shows in the stream state tested next.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, path);
    return true;
}

} // namespace Sdk::ContractGen
