#pragma once
// Entry names for files put into archives, and file tests, shared by GZip and SharpZip.

#include <optional>
#include <string>
#include <string_view>

namespace Zipping::ArchivePaths {

// The name of `file` below `folder` ("res/ui/a.png" below "res" is
// "ui/a.png"), with "/" separators and "." / ".." resolved. nullopt when the
// file is not inside the folder: the text must begin with the folder and go
// on with a separator ("res2/x" is not below "res"), and the rest must not
// climb out or be absolute.
std::optional<std::string> NameBelow(std::string_view folder, std::string_view file);

// Last path component, "/" and "\" both counting as separators; trailing
// separators are ignored ("a/b/" -> "b").
std::string LastComponent(std::string_view path);

// Regular file / folder tests that never throw.
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
// Anything at the path, a dangling link included; never throws.
bool ExistsAtAll(const std::string& path);

} // namespace Zipping::ArchivePaths
