/*
 * Decides which paths and versions a list may use and builds the local, server and partial file
 * names from them. CheckPath and CheckVersion judge the text alone and return a reason, empty when
 * there is none. ResolveInside adds a look at the real folders, so it needs the file system, and
 * reports through its error argument, whereas RemoteFilePath throws. PartialFileName checks
 * nothing, so its parts must have been checked before.
 */
#include "startup/launch/HotFileListPaths.h"

#include "foundation/config/AppConst.h"
#include "foundation/io/OSPath.h"
#include "kiln/base/Exceptions.h"

#include <filesystem>
#include <system_error>

namespace Launch {

namespace {

namespace fs = std::filesystem;

// Without the cast, bytes of multi-byte UTF-8 characters would be negative where char is signed,
// and would count as control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Characters no listed name may hold (besides control characters).
std::string ForbiddenIn(std::string_view text) {
    // The first bad character decides the reason. Backslash and ':' have a meaning in Windows
    // paths, '?' and '#' end the path part of a web address.
    for (char c : text) {
        if (IsControl(c)) return "holds a control character";
        if (c == '\\') return "holds a backslash";
        if (c == ':') return "holds ':'";
        if (c == '?' || c == '#') return std::string("holds '") + c + "'";
    }
    return {};
}

std::string CheckSegment(std::string_view segment) {
    if (segment.empty()) return "has an empty segment";
    if (segment == "." || segment == "..") return "has a '" + std::string(segment) + "' segment";
    return {};
}

std::string Quoted(std::string_view what, std::string_view text, const std::string& why) {
    return std::string(what) + " '" + std::string(text) + "' " + why;
}

// Inside `root` (both canonical): equal, or below it.
bool IsWithin(const fs::path& candidate, fs::path root) {
    // A trailing separator gives the root an empty last component that no path below it would
    // match, so it is dropped. A bare "/" has no relative part and is kept.
    if (root.filename().empty() && root.has_relative_path()) root = root.parent_path();
    auto c = candidate.begin();
    // Whole components are compared, not characters, so "/data/patch2" is not within
    // "/data/patch".
    for (auto r = root.begin(); r != root.end(); ++r, ++c) {
        if (c == candidate.end() || *c != *r) return false;
    }
    return true;
}

} // namespace

std::string HotFileListPaths::CheckPath(std::string_view path) {
    if (path.empty()) return "path is empty";
    // Quotes only the first 64 bytes, to keep the message short.
    if (path.size() > kMaxPathLength) return Quoted("path", path.substr(0, 64), "is too long");
    if (std::string why = ForbiddenIn(path); !why.empty()) return Quoted("path", path, why);
    // The segment check below would refuse this too, as an empty first segment; testing it here
    // gives the clearer reason.
    if (path.front() == '/') return Quoted("path", path, "is absolute");
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (std::string why = CheckSegment(segment); !why.empty()) return Quoted("path", path, why);
        // The last segment is checked before the loop ends, so "a/" fails on the empty segment
        // after its slash.
        if (slash == std::string_view::npos) return {};
        start = slash + 1;
    }
}

std::string HotFileListPaths::CheckVersion(std::string_view version) {
    if (version.empty()) return "version is empty";
    if (version.size() > kMaxVersionLength) return Quoted("version", version.substr(0, 64), "is too long");
    if (std::string why = ForbiddenIn(version); !why.empty()) return Quoted("version", version, why);
    if (version.find('/') != std::string_view::npos) return Quoted("version", version, "holds '/'");
    // Empty text and '/' are already ruled out, so only "." and ".." can fail here.
    if (std::string why = CheckSegment(version); !why.empty()) return Quoted("version", version, "is '.' or '..'");
    return {};
}

std::optional<std::string> HotFileListPaths::ResolveInside(std::string_view folder, std::string_view path,
                                                           std::string* error) {
    auto refuse = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (folder.empty()) return refuse("no patch folder");
    // The text check comes first, so a refused name never reaches the file system.
    if (std::string why = CheckPath(path); !why.empty()) return refuse(why);
    std::string lexicalError;
    std::optional<std::string> target = System::IO::OSPath::TryCombineInside(folder, path, &lexicalError);
    if (!target) return refuse(lexicalError);

    // A link among the folders on the way (not one the list could make:
    // downloads only make real folders) must not lead elsewhere.
    std::error_code ec;
    // weakly_canonical follows links in the part that exists and only normalizes the rest, so
    // folders not made yet are no error.
    const fs::path root = fs::weakly_canonical(fs::path(std::string(folder)), ec);
    if (ec) return refuse("can't resolve the patch folder '" + std::string(folder) + "': " + ec.message());
    const fs::path parent = fs::path(*target).parent_path();
    // Only the parent is resolved, which leaves a link at the last name alone. If "a" in the patch
    // folder links to "/other", then "a/b.bin" has the parent "/other" and is refused.
    const fs::path resolvedParent = fs::weakly_canonical(parent, ec);
    if (ec) return refuse("can't resolve '" + parent.generic_string() + "': " + ec.message());
    if (!IsWithin(resolvedParent, root)) {
        return refuse(Quoted("path", path, "leads outside the patch folder through a link"));
    }
    if (error) error->clear();
    // The combined path is returned, not the resolved one.
    return target;
}

std::string HotFileListPaths::RemoteFilePath(std::string_view cdnVersion, std::string_view version,
                                             std::string_view path) {
    // The prefix tells the two versions apart: an empty one reads "CDN version is empty" here and
    // "version is empty" below.
    if (std::string why = CheckVersion(cdnVersion); !why.empty()) {
        throw System::ArgumentException("HotFileListPaths.RemoteFilePath: CDN " + why);
    }
    if (std::string why = CheckVersion(version); !why.empty()) {
        throw System::ArgumentException("HotFileListPaths.RemoteFilePath: " + why);
    }
    if (std::string why = CheckPath(path); !why.empty()) {
        throw System::ArgumentException("HotFileListPaths.RemoteFilePath: " + why);
    }
    return AppConst::GetVerFileDownloadPath(std::string(cdnVersion) + "/" + std::string(version) + "/" +
                                            std::string(path));
}

std::string HotFileListPaths::PartialFileName(std::string_view cdnVersion, std::string_view version,
                                              std::string_view targetFileName) {
    // For example "1.0", "7" and "a.bin" give "1.0.7.a.bin".
    return std::string(cdnVersion) + "." + std::string(version) + "." + std::string(targetFileName);
}

} // namespace Launch
