#include "kiln/engine/FileAtomic.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KilnEngine {

namespace {
// Same-path writers share the temp file, so they must not overlap; a few
// striped locks keep that without a map that grows with every path seen.
constexpr size_t kLockStripes = 16;
std::array<std::mutex, kLockStripes> g_PathLocks;

std::mutex& LockFor(const std::string& path) {
    return g_PathLocks[std::hash<std::string>{}(path) % kLockStripes];
}

// Owner only: saved data may hold session tokens (SDK caches sit in the preferences).
constexpr mode_t kFileMode = 0600;

std::string Describe(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

std::string ParentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}


// Makes the rename itself durable. A failure here is not reported: the new
// content is already in place and readable.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

std::string FileAtomic::TempPathFor(const std::string& path) {
    return path + std::string(TempSuffix);
}

FileAtomic::Result FileAtomic::WriteAllText(const std::string& path, std::string_view text) {
    return WriteAllBytes(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

FileAtomic::Result FileAtomic::WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes) {
    if (path.empty()) return {false, "FileAtomic.WriteAllBytes, empty path"};
    if (path.find('\0') != std::string::npos) return {false, "FileAtomic.WriteAllBytes, path contains NUL"};
    if (path.back() == '/') return {false, "FileAtomic.WriteAllBytes, path names a folder: " + path};

    std::lock_guard<std::mutex> lock(LockFor(path));
    const std::string temp = TempPathFor(path);

    // O_NOFOLLOW: a symlink planted at the temp name must not redirect the write.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) return {false, Describe("open temp file", temp, errno)};

    int err = 0;
    bool written = FileAtomic::WriteFully(fd, bytes.data(), bytes.size(), err);
    const char* failedStep = "write temp file";
    if (written && ::fsync(fd) != 0) {
        err = errno;
        written = false;
        failedStep = "flush temp file";
    }
    if (::close(fd) != 0 && written) {
        err = errno;
        written = false;
        failedStep = "close temp file";
    }
    if (!written) {
        ::unlink(temp.c_str());
        return {false, Describe(failedStep, temp, err)};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return {false, Describe("replace", path, err)};
    }
    SyncFolder(ParentFolder(path));
    return {true, {}};
}

bool FileAtomic::WriteFully(int fd, const uint8_t* data, size_t size, int& err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace KilnEngine
