#pragma once
// An in-memory download handler that refuses a body beyond its bound: the
// request then ends as a DataProcessingError naming the bound, and what was
// received is freed.

#include "kiln/engine/net/DownloadHandler.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

class BoundedDownloadHandler : public KilnEngine::Networking::DownloadHandler {
public:
    explicit BoundedDownloadHandler(size_t maxBytes) : m_MaxBytes(maxBytes) {}

    bool ReceiveData(std::span<const uint8_t> chunk) override;

private:
    bool Refuse();

    size_t m_MaxBytes;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
