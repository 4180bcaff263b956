#pragma once
// StaticFiles: the dev server's folder tree, mapped to request paths
// ("/client/master/Android/default/version.bin" -> <root>/client/...).
//
// Only regular files strictly inside the root are ever served: a "." or
// ".." segment is refused outright, and the file found is resolved through
// any symbolic links and must still lie inside the (resolved) root, so a
// link cannot lead a request out of it. Folders are not listed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace App::DevServer {

class StaticFiles {
public:
    enum class Outcome { Found, NotFound, Refused };

    struct Lookup {
        Outcome outcome = Outcome::NotFound;
        std::filesystem::path file; // Found: the resolved file
        uint64_t size = 0;          // Found: its size when looked up
    };

    // `root` must be an existing folder; throws System::ArgumentException otherwise.
    explicit StaticFiles(const std::filesystem::path& root);

    const std::filesystem::path& Root() const noexcept { return m_Root; }

    // `path` is a decoded request path ("/a/b.bin").
    Lookup Find(std::string_view path) const;

    // By the file's extension; application/octet-stream for the rest.
    static std::string ContentType(const std::filesystem::path& file);

private:
    std::filesystem::path m_Root; // canonical
};

} // namespace App::DevServer
