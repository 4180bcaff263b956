/*
 * Maps a decoded request path to a regular file below a fixed root folder. The constructor
 * resolves the root once; Find then builds a candidate segment by segment, resolves it and
 * compares the result with that root. Both sides must be canonical for the comparison to mean
 * anything.
 */
#include "app/devserver/StaticFiles.h"

#include "kiln/base/Exceptions.h"

#include <system_error>

namespace App::DevServer {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, not text: "/srv/www2/a" is not inside "/srv/www", though the
// strings share a prefix.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o) {
        if (o->empty()) continue; // trailing separator
        if (i == inner.end() || *i != *o) return false;
        ++i;
    }
    return i != inner.end(); // the root itself is not "inside"
}

} // namespace

StaticFiles::StaticFiles(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        throw System::ArgumentException("StaticFiles: the root '" + root.string() + "' is not a folder");
    m_Root = fs::canonical(root, ec);
    if (ec) throw System::ArgumentException("StaticFiles: cannot resolve the root '" + root.string() + "': " + ec.message());
}

StaticFiles::Lookup StaticFiles::Find(std::string_view path) const {
    Lookup lookup;
    fs::path candidate = m_Root;
    size_t start = 0;
    bool any = false;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view segment = path.substr(start, slash - start);
        start = slash + 1;
        // Leading, doubled and trailing slashes vanish: "/a//b/" looks up "a/b".
        if (segment.empty()) continue;
        // Only a whole segment of dots is refused; a name such as "..a" passes. No
        // percent-decoding happens here, so the caller must decode first.
        if (segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos ||
            segment.find('\0') != std::string_view::npos) {
            lookup.outcome = Outcome::Refused;
            return lookup;
        }
        candidate /= std::string(segment);
        any = true;
    }
    if (!any) return lookup;

    std::error_code ec;
    const fs::path resolved = fs::canonical(candidate, ec);
    if (ec) return lookup;
    // canonical follows symbolic links, so a link below the root that leads outside is refused
    // here.
    if (!IsInside(resolved, m_Root)) {
        lookup.outcome = Outcome::Refused;
        return lookup;
    }
    if (!fs::is_regular_file(resolved, ec)) return lookup;
    const uintmax_t size = fs::file_size(resolved, ec);
    if (ec) return lookup;
    lookup.outcome = Outcome::Found;
    lookup.file = resolved;
    lookup.size = static_cast<uint64_t>(size);
    return lookup;
}

// The match is case-sensitive: ".JSON" falls through to the binary type.
std::string StaticFiles::ContentType(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".json") return "application/json";
    if (extension == ".txt" || extension == ".lua") return "text/plain; charset=utf-8";
    if (extension == ".html") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

} // namespace App::DevServer
