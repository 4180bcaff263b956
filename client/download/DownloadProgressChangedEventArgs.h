#pragma once
// Networking::DownloadProgressChangedEventArgs: the progress record of one
// batch. The downloader makes one per batch and fills it again for every
// progress event, so handlers copy what they keep.

#include "client/download/DownloadPercentage.h"

#include <cstdint>
#include <memory>

namespace Networking {

class DownloadProgressChangedEventArgs {
public:
    DownloadProgressChangedEventArgs(int64_t totalBytesToReceive, std::shared_ptr<void> userState)
        : m_TotalBytesToReceive(totalBytesToReceive), m_UserState(std::move(userState)) {}

    // Bytes per second over the last second.
    int64_t BytesSpeed() const noexcept { return m_BytesSpeed; }
    void set_BytesSpeed(int64_t value) noexcept { m_BytesSpeed = value; }
    int32_t ProgressPercentage() const noexcept { return m_ProgressPercentage; }
    void set_ProgressPercentage(int32_t value) noexcept { m_ProgressPercentage = value; }
    int64_t BytesReceived() const noexcept { return m_BytesReceived; }
    void set_BytesReceived(int64_t value) noexcept { m_BytesReceived = value; }
    int64_t TotalBytesToReceive() const noexcept { return m_TotalBytesToReceive; }
    const std::shared_ptr<void>& UserState() const noexcept { return m_UserState; }

private:
    int64_t m_BytesSpeed = 0;
    int32_t m_ProgressPercentage = 0;
    int64_t m_BytesReceived = 0;
    int64_t m_TotalBytesToReceive;
    std::shared_ptr<void> m_UserState;
};

} // namespace Networking
