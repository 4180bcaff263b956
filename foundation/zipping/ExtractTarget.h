#pragma once
// Where an archive entry lands when it is extracted. Every unzipper (GZip,
// SharpZip and the two background ones) checks entry names here.

#include <optional>
#include <string>
#include <string_view>

namespace Zipping::ExtractTarget {

// A name ending in a separator is a folder entry.
bool IsFolderEntry(std::string_view entryName);

// destination + "/" + entry name with "." and ".." resolved; nullopt, the
// reason in *refusal, when the name is absolute or climbs out of the
// destination, or when a file entry lands on the destination folder itself
// ("." or "a/.."): its data would go through a temporary file beside the
// folder, in its parent. A folder entry may name the destination itself.
std::optional<std::string> TryResolve(const std::string& destination, const std::string& entryName,
                                      std::string* refusal = nullptr);
// As TryResolve; a refusal throws System::ArgumentException naming both.
std::string Resolve(const std::string& destination, const std::string& entryName);

// Makes the folder and its missing parents; System::IOException naming the
// folder when it can't (a file in the way, no permission). Safe when other
// threads make the same folders at the same time.
void EnsureFolder(const std::string& folder);

// The folder part of a resolved target ("" for a bare name).
std::string ParentOf(const std::string& target);

} // namespace Zipping::ExtractTarget
