/*
 * Checks each chunk against the room left before the base handler gets it.
 */
#include "sdk/inprocess/net/BoundedDownloadHandler.h"

#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

bool BoundedDownloadHandler::Refuse() {
    SetError("the answer is larger than " + std::to_string(m_MaxBytes) + " bytes");
    ReleaseData();
    return false;
}

bool BoundedDownloadHandler::ReceiveData(std::span<const uint8_t> chunk) {
    // A refusal frees the data and so makes room again; the error is what keeps later chunks out.
    if (!error().empty()) return false;
    // With a bound of 10 and 8 bytes held, 2 more pass and 3 are refused. Subtracting avoids the
    // overflow a sum could have.
    if (chunk.size() > m_MaxBytes - data().size()) return Refuse();
    return DownloadHandler::ReceiveData(chunk);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
