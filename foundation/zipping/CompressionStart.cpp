/*
 * Clears the archive's path and picks the files to pack, before any archive is opened. FilesOfList
 * runs MakeRoom itself, so its callers need no separate call.
 */
#include "foundation/zipping/CompressionStart.h"

#include "foundation/zipping/ArchivePaths.h"

#include "kiln/base/Exceptions.h"

#include <filesystem>
#include <system_error>

namespace Zipping::CompressionStart {

bool MakeRoom(const std::string& archiveFileName, bool overwrite, std::string_view failurePrefix) {
    if (!ArchivePaths::ExistsAtAll(archiveFileName)) return true;
    if (!overwrite) return false;
    std::error_code ec;
    // Removes a link rather than what it points to. A folder goes only if it is empty; otherwise
    // the error is thrown.
    std::filesystem::remove(archiveFileName, ec);
    if (ec) {
        throw System::IOException(std::string(failurePrefix) + "cannot delete " + archiveFileName + ": " +
                                  ec.message());
    }
    return true;
}

std::optional<NamedFiles> FilesOfList(const std::string& folder, const std::vector<std::string>& files,
                                      const std::string& archiveFileName, bool overwrite,
                                      std::string_view failurePrefix) {
    if (folder.empty() || files.empty()) return std::nullopt;
    // Runs before the files are tested, so an old archive that is itself in the list is gone by
    // then and drops out.
    if (!MakeRoom(archiveFileName, overwrite, failurePrefix)) return std::nullopt;
    NamedFiles kept;
    for (const std::string& file : files) {
        auto name = ArchivePaths::NameBelow(folder, file);
        if (name && ArchivePaths::IsFile(file)) kept.emplace_back(*name, file);
    }
    if (kept.empty()) return std::nullopt;
    return kept;
}

} // namespace Zipping::CompressionStart
