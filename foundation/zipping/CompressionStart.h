#pragma once
// The start GZip's and SharpZip's Compress calls share before they write an
// archive: making room for it, and the files a folder-and-list call takes.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zipping::CompressionStart {

// Entry name and file, in list order.
using NamedFiles = std::vector<std::pair<std::string, std::string>>;

// False when something is at the archive's path and `overwrite` is not
// given; with it, that is deleted first. System::IOException, its text
// beginning with `failurePrefix`, when it cannot be deleted.
bool MakeRoom(const std::string& archiveFileName, bool overwrite, std::string_view failurePrefix);

// The listed files inside the folder, named by their path below it (missing
// ones and those outside it left out), after MakeRoom. nullopt, for the call
// to answer false, for an empty folder name or list, an archive kept, or no
// file left (an old archive is deleted even then).
std::optional<NamedFiles> FilesOfList(const std::string& folder, const std::vector<std::string>& files,
                                      const std::string& archiveFileName, bool overwrite,
                                      std::string_view failurePrefix);

} // namespace Zipping::CompressionStart
