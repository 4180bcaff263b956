/*
 * Gathers the received pieces in one buffer and ends the handler once: the first end call sets
 * m_Done and runs the subclass hook, whose exceptions stay inside.
 */
#include "kiln/engine/net/DownloadHandler.h"

#include "kiln/base/Exceptions.h"

#include <exception>

namespace KilnEngine::Networking {

namespace {
constexpr unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
}

std::string DownloadHandler::text() const {
    size_t skip = 0;
    // The size test comes first so that a shorter body is not indexed past its end.
    if (m_Data.size() >= sizeof kUtf8Bom && m_Data[0] == kUtf8Bom[0] && m_Data[1] == kUtf8Bom[1] &&
        m_Data[2] == kUtf8Bom[2])
        skip = sizeof kUtf8Bom;
    return std::string(m_Data.begin() + static_cast<std::ptrdiff_t>(skip), m_Data.end());
}

void DownloadHandler::Dispose() {
    ReleaseData();
}

bool DownloadHandler::ReceiveData(std::span<const uint8_t> chunk) {
    m_Data.insert(m_Data.end(), chunk.begin(), chunk.end());
    return true;
}

void DownloadHandler::CompleteContent() {
    if (m_Done) return;
    // Set before the hook, so a hook that throws or calls back cannot start a second ending.
    m_Done = true;
    try {
        OnCompleteContent();
    } catch (...) {
        SetError(System::DescribeException(std::current_exception()));
    }
}

void DownloadHandler::AbortContent() {
    if (m_Done) return;
    m_Done = true;
    try {
        OnAbortContent();
    } catch (...) {
        // Dropping partial state has nothing to report to.
    }
}

void DownloadHandler::ReleaseData() {
    // clear keeps the capacity; shrink_to_fit asks for the memory back.
    m_Data.clear();
    m_Data.shrink_to_fit();
}

} // namespace KilnEngine::Networking
