#pragma once
// Launch::HotFileListPaths: what the names of a downloaded hot-update list may
// be, and where they lead. A list comes from a server, so its paths and
// versions are outside input: they must stay inside the patch folder when a
// file is written, deleted or read, and inside the version folder on the
// server when one is fetched.
//
// A path is refused when it is empty or longer than kMaxPathLength, holds a
// control character (NUL included), a backslash, ':', '?' or '#', starts
// with "/", or has an empty, "." or ".." segment ("a//b", "a/", "./a",
// "a/../b"). A version is one such segment without '/'.
//
// Thread-safe (no state).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Launch {

class HotFileListPaths {
public:
    static constexpr size_t kMaxPathLength = 1024;
    static constexpr size_t kMaxVersionLength = 64;

    // Why the path can't be used, or empty.
    static std::string CheckPath(std::string_view path);
    // Why the version can't name a folder, or empty.
    static std::string CheckVersion(std::string_view version);

    // folder + "/" + path for a safe path whose existing folders, links
    // followed, stay inside the folder; nullopt with the reason in *error.
    // The last name itself is not followed (a link there is the caller's to
    // treat: removing it stays inside, reading through it may not).
    static std::optional<std::string> ResolveInside(std::string_view folder, std::string_view path,
                                                    std::string* error = nullptr);

    // The server path of a listed file relative to a web address:
    // "client/<branch>/<platform folder>/<cdn version>/<version>/<path>".
    // System::ArgumentException for a version or path that is refused.
    static std::string RemoteFilePath(std::string_view cdnVersion, std::string_view version, std::string_view path);

    // The partial file's name beside its target: "<cdn version>.<version>.<file
    // name>", so a partial file is resumed only for the same application and
    // file version.
    static std::string PartialFileName(std::string_view cdnVersion, std::string_view version,
                                       std::string_view targetFileName);
};

} // namespace Launch
