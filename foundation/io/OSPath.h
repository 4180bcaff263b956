#pragma once
// Path joining with forward slashes whatever the platform, so paths built
// here compare equal to the ones in downloaded lists and zip entries.
//
// Combine joins its parts exactly as given: an empty part or one that already
// ends in "/" yields doubled or leading slashes, and no part is treated as
// absolute. Use CombineInside for names that come from outside (downloaded
// lists, archive entries): it refuses anything that would land outside the
// folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace System::IO {

class OSPath {
public:
    static std::string Combine(std::string_view path1, std::string_view path2);
    static std::string Combine(std::string_view path1, std::string_view path2, std::string_view path3);
    static std::string Combine(std::string_view path1, std::string_view path2, std::string_view path3,
                               std::string_view path4);
    static std::string Combine(const std::vector<std::string>& paths);

    // Folder part + "/" + file name without its extension ("a\b\c.txt" ->
    // "a/b/c"). A bare file name stays relative ("c.txt" -> "c").
    static std::string GetFilePathWithoutExtension(std::string_view path);

    // folder + "/" + relative, with "." and ".." of `relative` resolved.
    // Backslashes count as separators. Refused (System::ArgumentException
    // naming both texts): an empty name, a NUL, an absolute name ("/x",
    // "C:x", "\\server\x") and any name whose ".." climbs above the folder.
    // A name that resolves to the folder itself ("a/..") gives the folder.
    static std::string CombineInside(std::string_view folder, std::string_view relative);
    // As CombineInside; nullopt instead of the exception, with the reason in *error.
    static std::optional<std::string> TryCombineInside(std::string_view folder, std::string_view relative,
                                                       std::string* error = nullptr);

    // Every backslash turned into "/".
    static std::string ToForwardSlashes(std::string_view path);
};

} // namespace System::IO
