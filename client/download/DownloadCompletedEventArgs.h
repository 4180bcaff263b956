/*
 * Carries the outcome of a batch as plain values copied in by the constructor. There are no
 * setters, and the percentage is worked out from the two byte counts whenever it is asked for.
 */
#pragma once
// Networking::DownloadCompletedEventArgs: how a batch of the hot-update
// downloader ended. Read-only once made.

#include "client/download/DownloadPercentage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Networking {

class DownloadCompletedEventArgs {
public:
    // Stores the values as given; nothing here checks that cancelled, ok and error agree with each
    // other, so the caller must pass a consistent set.
    DownloadCompletedEventArgs(bool cancelled, bool ok, std::string error, int64_t bytesReceived,
                               int64_t totalBytesToReceive, int32_t timeSpanMillis, std::shared_ptr<void> userState)
        : m_Cancelled(cancelled), m_OK(ok), m_Error(std::move(error)), m_BytesReceived(bytesReceived),
          m_TotalBytesToReceive(totalBytesToReceive), m_TimeSpanMillis(timeSpanMillis),
          m_UserState(std::move(userState)) {}

    bool Cancelled() const noexcept { return m_Cancelled; }
    bool OK() const noexcept { return m_OK; }
    // Empty on success.
    const std::string& Error() const noexcept { return m_Error; }
    int64_t BytesReceived() const noexcept { return m_BytesReceived; }
    int64_t TotalBytesToReceive() const noexcept { return m_TotalBytesToReceive; }
    // With 50 of 200 bytes received this gives 25; with a total of 0 it gives 0.
    int32_t ProgressPercentage() const noexcept { return DownloadPercentage(m_BytesReceived, m_TotalBytesToReceive); }
    int32_t TimeSpanMillis() const noexcept { return m_TimeSpanMillis; }
    // Always null from the downloader.
    const std::shared_ptr<void>& UserState() const noexcept { return m_UserState; }

private:
    bool m_Cancelled;
    bool m_OK;
    std::string m_Error;
    int64_t m_BytesReceived;
    int64_t m_TotalBytesToReceive;
    int32_t m_TimeSpanMillis;
    // A shared_ptr<void> still destroys the object through its original type.
    std::shared_ptr<void> m_UserState;
};

} // namespace Networking
