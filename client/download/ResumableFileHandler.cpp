/*
 * Streams a response body into a file, either from the start or behind an existing part. The first
 * chunk triggers Begin, which uses the response status and Content-Range to settle the write
 * offset before a byte is written. Later chunks continue from that offset, and completion, abort
 * and disposal all end in CloseFile.
 */
#include "client/download/ResumableFileHandler.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/net/WebRequest.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Networking {

namespace {

constexpr mode_t kFileMode = 0644;
constexpr long kStatusPartialContent = 206;

std::string Reason() {
    return std::strerror(errno == 0 ? EIO : errno);
}

// Whether "bytes first-last/total" starts at `first` (no header: yes).
bool StartsAt(const std::string& contentRange, int64_t first) {
    if (contentRange.empty()) return true;
    constexpr std::string_view kUnit = "bytes ";
    std::string_view text(contentRange);
    if (text.substr(0, kUnit.size()) != kUnit) return false;
    text.remove_prefix(kUnit.size());
    int64_t start = 0;
    size_t digits = 0;
    // Eighteen digits always fit in int64_t. A longer number leaves a digit where the '-' must
    // stand and is rejected. "bytes 500-999/1000" gives start 500.
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 18; ++digits)
        start = start * 10 + (text[digits] - '0');
    return digits > 0 && digits < text.size() && text[digits] == '-' && start == first;
}

} // namespace

ResumableFileHandler::ResumableFileHandler(std::string path, int64_t startOffset)
    : m_Path(std::move(path)), m_StartOffset(startOffset < 0 ? 0 : startOffset), m_Offset(m_StartOffset) {
    if (m_Path.empty()) throw System::IOException("ResumableFileHandler: the path is empty");
    // Truncates only for a fresh start; with a start offset the existing bytes must survive until
    // Begin has seen the response.
    m_Fd = ::open(m_Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (m_StartOffset == 0 ? O_TRUNC : 0), kFileMode);
    if (m_Fd < 0) throw System::IOException("ResumableFileHandler: cannot open '" + m_Path + "': " + Reason());
}

ResumableFileHandler::~ResumableFileHandler() {
    CloseFile();
}

bool ResumableFileHandler::Begin() {
    m_Begun = true;
    if (m_StartOffset == 0) return true;
    const std::shared_ptr<KilnEngine::Networking::WebRequest> request = m_Request.lock();
    // An expired request reads as status 0 and takes the restart path, so request is non-null
    // wherever the status is 206.
    const long status = request ? request->responseCode() : 0;
    if (status != kStatusPartialContent) {
        // The range was ignored: this body is the whole file.
        if (::ftruncate(m_Fd, 0) != 0) {
            SetError("ResumableFileHandler: cannot empty '" + m_Path + "': " + Reason());
            return false;
        }
        // The offset must return to 0 along with the truncation; otherwise the new body would land
        // behind a gap of zeros.
        m_Offset = 0;
        m_Restarted = true;
        return true;
    }
    if (!StartsAt(request->GetResponseHeader("Content-Range"), m_StartOffset)) {
        ::ftruncate(m_Fd, 0);
        m_Offset = 0;
        SetError("ResumableFileHandler: the server sent a part that does not start at byte " +
                 std::to_string(m_StartOffset) + " (" + request->GetResponseHeader("Content-Range") + ")");
        return false;
    }
    return true;
}

bool ResumableFileHandler::ReceiveData(std::span<const uint8_t> chunk) {
    if (m_Fd < 0) {
        SetError("ResumableFileHandler: '" + m_Path + "' is closed");
        return false;
    }
    // Begin waits for the first chunk because the constructor runs without a response to inspect.
    // m_Begun is set even when it fails, so the check runs once.
    if (!m_Begun && !Begin()) return false;
    const uint8_t* data = chunk.data();
    size_t left = chunk.size();
    while (left > 0) {
        const ssize_t wrote = ::pwrite(m_Fd, data, left, static_cast<off_t>(m_Offset));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            SetError("ResumableFileHandler: write to '" + m_Path + "' failed: " + Reason());
            return false;
        }
        data += wrote;
        left -= static_cast<size_t>(wrote);
        // Advances by the bytes really written, so a short write continues with the rest of the
        // chunk at the right place.
        m_Offset += wrote;
    }
    return true;
}

void ResumableFileHandler::OnCompleteContent() {
    // The flush comes before the close because it needs the open descriptor, and a failure is
    // reported as the handler's error.
    if (m_Fd >= 0 && ::fsync(m_Fd) != 0) SetError("ResumableFileHandler: flush of '" + m_Path + "' failed: " + Reason());
    CloseFile();
}

// Leaves the bytes written so far in place, without a flush, so a later handler can start behind
// them.
void ResumableFileHandler::OnAbortContent() {
    CloseFile();
}

void ResumableFileHandler::Dispose() {
    if (m_Fd >= 0) AbortContent();
    CloseFile();
}

void ResumableFileHandler::CloseFile() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
        // The -1 makes repeated closing harmless and lets ReceiveData refuse late chunks.
        m_Fd = -1;
    }
}

} // namespace Networking
