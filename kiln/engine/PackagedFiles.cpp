/*
 * Normalises relative paths and reads the files they name into memory. NormalizeRelative works on
 * the text alone, while Read and IsRegularFile join their argument to the root as given, so
 * callers must normalise first. A missing file is an ordinary, unlogged result.
 */
#include "kiln/engine/PackagedFiles.h"

#include "kiln/engine/Debug.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KilnEngine {

namespace {
constexpr size_t kReadChunk = 64 * 1024;

std::string Join(const std::string& root, const std::string& relative) {
    if (!root.empty() && root.back() == '/') return root + relative;
    return root + "/" + relative;
}

// Catches "C:x", which has no leading slash to give it away.
bool LooksLikeDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}
} // namespace

std::optional<std::string> PackagedFiles::NormalizeRelative(std::string_view relativePath) {
    if (relativePath.empty()) return std::nullopt;
    if (relativePath.find('\0') != std::string_view::npos) return std::nullopt;
    if (relativePath.front() == '/' || relativePath.front() == '\\' || LooksLikeDrive(relativePath)) {
        return std::nullopt;
    }
    std::string result;
    size_t start = 0;
    // A trailing slash leaves start equal to size(), which substr accepts as an empty segment;
    // start then becomes size() + 1 and the loop ends.
    while (start <= relativePath.size()) {
        size_t end = relativePath.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relativePath.size();
        std::string_view segment = relativePath.substr(start, end - start);
        // Refused rather than resolved, so "a/../b" fails too.
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") {
            if (!result.empty()) result.push_back('/');
            result.append(segment);
        }
        start = end + 1;
    }
    if (result.empty()) return std::nullopt;
    return result;
}

std::optional<std::vector<uint8_t>> PackagedFiles::Read(const std::string& root, const std::string& relative,
                                                        std::string_view who) {
    const std::string path = Join(root, relative);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is a file, which counts as missing.
        if (errno != ENOENT && errno != ENOTDIR) {
            Debug::LogWarning(std::string(who) + ", cannot open " + Loggable(relative) + ":" + std::strerror(errno));
        }
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Read straight into the result; the size from fstat is a hint only (the
    // file may change while it is read).
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size) + 1);
    size_t used = 0;
    for (;;) {
        // The buffer starts one byte larger than the reported size: a 100-byte file fills 100 of
        // 101, and the next read returns 0 without a resize. Growing when full also keeps the
        // requested count above zero; a zero count would return 0 and look like the end of the
        // file.
        if (used == bytes.size()) bytes.resize(bytes.size() + kReadChunk);
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Logged before close, which may change errno.
            Debug::LogWarning(std::string(who) + ", cannot read " + Loggable(relative) + ":" + std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    bytes.resize(used);
    ::close(fd);
    return bytes;
}

bool PackagedFiles::IsRegularFile(const std::string& root, const std::string& relative) {
    struct stat info {};
    return ::stat(Join(root, relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string PackagedFiles::Loggable(std::string_view path) {
    std::string text(path.substr(0, MaxLoggedPathLength));
    for (char& c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would be masked as below
        // 0x20 without this cast.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    if (path.size() > MaxLoggedPathLength) text += "...";
    return text;
}

std::string PackagedFiles::TextWithoutBom(const std::vector<uint8_t>& bytes) {
    size_t skip = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) skip = 3;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

} // namespace KilnEngine
