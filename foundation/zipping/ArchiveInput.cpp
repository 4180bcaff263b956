/*
 * Describes an archive by name, length and optional bytes, and opens read handles over it on
 * request. For a file only the path and length are kept: the descriptor used to measure it is
 * closed before OpenFile returns, and each OpenHandle goes back to the path. For bytes, the
 * handles are given the one shared buffer.
 */
#include "foundation/zipping/ArchiveInput.h"

#include "kiln/base/Exceptions.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zipping {

namespace {

// Closes the descriptor on every way out of OpenFile, the throws included. Copying is deleted
// because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_Fd(fd) {}
    ~Descriptor() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Fd() const { return m_Fd; }

private:
    int m_Fd;
};

} // namespace

ArchiveInput::ArchiveInput(std::string name, int64_t length, std::shared_ptr<const std::vector<uint8_t>> bytes)
    : m_Name(std::move(name)), m_Length(length), m_Bytes(std::move(bytes)) {}

std::shared_ptr<const ArchiveInput> ArchiveInput::OpenFile(const std::string& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd() < 0) {
        // Saved at once, since building the message could change errno.
        const int err = errno;
        if (err == ENOENT) throw System::FileNotFoundException("cannot open " + path + ": " + std::strerror(err));
        throw System::IOException("cannot open " + path + ": " + std::strerror(err));
    }
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0) throw System::IOException("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw System::IOException("cannot read " + path + ": not a regular file");
    return std::make_shared<const ArchiveInput>(path, static_cast<int64_t>(info.st_size), nullptr);
}

std::shared_ptr<const ArchiveInput> ArchiveInput::FromBytes(std::vector<uint8_t> bytes, std::string name) {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    // Taken before the shared pointer is moved into the new object below.
    const auto length = static_cast<int64_t>(shared->size());
    return std::make_shared<const ArchiveInput>(std::move(name), length, std::move(shared));
}

ZipReadHandle ArchiveInput::OpenHandle(bool checkConsistency) const {
    // The pointer decides, not the size: an empty buffer still counts as bytes, and its name is
    // never opened as a path.
    if (m_Bytes) return ZipReadHandle::OpenBytes(m_Bytes, m_Name, checkConsistency);
    return ZipReadHandle::OpenFile(m_Name, checkConsistency);
}

} // namespace Zipping
