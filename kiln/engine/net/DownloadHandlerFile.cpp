/*
 * Streams a download to disk through one file descriptor, which is open from construction until
 * the transfer completes, aborts or is disposed. Chunks go to WritePath(), and completion flushes,
 * closes and, for a new file, renames the part file over the target. m_Fd being -1 marks the
 * handler as closed, and later writes or completion then report an error.
 */
#include "kiln/engine/net/DownloadHandlerFile.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/FileAtomic.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KilnEngine::Networking {

namespace {
constexpr mode_t kFileMode = 0644;

std::string Reason(int err) {
    return std::strerror(err);
}
} // namespace

DownloadHandlerFile::DownloadHandlerFile(std::string path, bool append) : m_Path(std::move(path)), m_Append(append) {
    if (m_Path.empty()) throw System::IOException("DownloadHandlerFile: the path is empty");
    struct stat info {};
    // Checked by hand because a new file opens "<path>.part", which would succeed beside a folder
    // and fail only at the final rename.
    if (::stat(m_Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        throw System::IOException("DownloadHandlerFile: cannot open '" + m_Path + "': it is a folder");
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (m_Append ? O_APPEND : O_TRUNC);
    const std::string target = WritePath();
    m_Fd = ::open(target.c_str(), flags, kFileMode);
    if (m_Fd < 0) {
        // errno is copied before the message is built, since building strings may change it.
        const int err = errno;
        throw System::IOException("DownloadHandlerFile: cannot open '" + target + "': " + Reason(err));
    }
}

DownloadHandlerFile::~DownloadHandlerFile() {
    // Has to be called from this destructor: in a base destructor the overrides of this class
    // would no longer be reached.
    Dispose();
}

std::string DownloadHandlerFile::WritePath() const {
    return m_Append ? m_Path : m_Path + kPartSuffix;
}

bool DownloadHandlerFile::ReceiveData(std::span<const uint8_t> chunk) {
    if (m_Fd < 0) {
        SetError("DownloadHandlerFile: '" + m_Path + "' is closed");
        return false;
    }
    int err = 0;
    if (!FileAtomic::WriteFully(m_Fd, chunk.data(), chunk.size(), err)) {
        // Returning false ends the transfer, and WebRequest reports this text as the
        // DataProcessingError.
        SetError("DownloadHandlerFile: write to '" + WritePath() + "' failed: " + Reason(err));
        return false;
    }
    m_Written += chunk.size();
    return true;
}

void DownloadHandlerFile::OnCompleteContent() {
    if (m_Fd < 0) {
        SetError("DownloadHandlerFile: '" + m_Path + "' is closed");
        return;
    }
    // Flushing comes before the rename, so the target name is not given to data that failed to
    // reach the disk. The error is saved because closing may overwrite errno.
    const bool synced = ::fsync(m_Fd) == 0;
    const int syncErr = errno;
    CloseFile();
    if (!synced) {
        SetError("DownloadHandlerFile: flush of '" + WritePath() + "' failed: " + Reason(syncErr));
        if (!m_Append) ::unlink(WritePath().c_str());
        return;
    }
    if (m_Append) return;
    if (::rename(WritePath().c_str(), m_Path.c_str()) != 0) {
        const int err = errno;
        ::unlink(WritePath().c_str());
        SetError("DownloadHandlerFile: cannot move the download to '" + m_Path + "': " + Reason(err));
    }
}

void DownloadHandlerFile::OnAbortContent() {
    CloseFile();
    if (!m_Append) ::unlink(WritePath().c_str());
}

void DownloadHandlerFile::Dispose() {
    // Disposing before the transfer ended counts as an abort.
    if (m_Fd >= 0) AbortContent();
    CloseFile();
}

void DownloadHandlerFile::CloseFile() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
}

} // namespace KilnEngine::Networking
