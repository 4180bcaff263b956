#pragma once
// Where an archive entry lands when a background unzipper extracts it.

#include <string>
#include <string_view>

namespace Zipping::ExtractTarget {

// A name ending in a separator is a folder entry.
bool IsFolderEntry(std::string_view entryName);

// destination + "/" + entry name, refused (System::ArgumentException naming
// both) when the name is absolute or its ".." climbs out of the destination.
std::string Resolve(const std::string& destination, const std::string& entryName);
// As Resolve, and also refused when a file entry would land on the
// destination folder itself ("a/..").
std::string ResolveFile(const std::string& destination, const std::string& entryName);

// Makes the folder and its missing parents; System::IOException naming the
// folder when it can't (a file in the way, no permission). Safe when other
// threads make the same folders at the same time.
void EnsureFolder(const std::string& folder);

// The folder part of a resolved target ("" for a bare name).
std::string ParentOf(const std::string& target);

} // namespace Zipping::ExtractTarget
