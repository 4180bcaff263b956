/*
 * Keeps the state that a batch downloader shares with its callers: counters to read, limits and
 * widgets to set, and the callback that ends the batch. A caller sets the widgets and then calls
 * Download. The derived class does the work and keeps the counters, and calls Complete when the
 * batch is over.
 */
#pragma once
// Networking::DownloaderBase: a per-frame batch downloader with a progress
// bar and a progress text. One batch at a time; Complete ends it through the
// callback. KWRDownloader is the one implementation.

#include "client/download/DownloadFile.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Networking {

class DownloaderBase : public KilnEngine::MonoBehaviour {
public:
    static constexpr int32_t kDefaultParallelDownloadCount = 40;
    static constexpr const char* kDefaultPercentFormat = "0.0";

    int64_t DownloadedBytes() const noexcept { return m_DownloadedBytes; }
    int32_t DownloadedCount() const noexcept { return m_DownloadedCount; }
    int64_t DownloadingBytes() const noexcept { return m_DownloadingBytes; }
    // Upper limit of requests running at once; KWRDownloader reads it each frame, so a change
    // takes effect during a batch, and 0 or less starts nothing new.
    int32_t ParallelDownloadCount() const noexcept { return m_ParallelDownloadCount; }
    void set_ParallelDownloadCount(int32_t value) noexcept { m_ParallelDownloadCount = value; }
    const std::string& PercentFormat() const noexcept { return m_PercentFormat; }
    void set_PercentFormat(std::string value) { m_PercentFormat = std::move(value); }
    const KilnEngine::Ref<KilnEngine::UI::Text>& ProgressText() const noexcept { return m_ProgressText; }
    // Set the text and the bar again for each batch, since Complete drops both. Either may be left
    // null.
    void set_ProgressText(KilnEngine::Ref<KilnEngine::UI::Text> value) { m_ProgressText = std::move(value); }
    const KilnEngine::Ref<KilnEngine::UI::Slider>& ProgressBar() const noexcept { return m_ProgressBar; }
    void set_ProgressBar(KilnEngine::Ref<KilnEngine::UI::Slider> value) { m_ProgressBar = std::move(value); }
    int64_t TotalBytes() const noexcept { return m_TotalBytes; }
    int32_t TotalCount() const noexcept { return m_TotalCount; }

    virtual void Abort() = 0;
    virtual void Download(const std::vector<std::string>& webAddr,
                          const std::vector<std::shared_ptr<DownloadFile>>& downloadFiles,
                          System::Action<bool> callback, int32_t noSpeedTimeoutMillis, int32_t requestTimeoutMillis,
                          int32_t readWriteTimeoutMillis, int64_t totalBytes) = 0;

protected:
    // Takes the callback, clears it and the batch flag, forgets the widgets,
    // then calls it with `succeeded`.
    void Complete(bool succeeded);

    System::Action<bool> m_Callback;
    // True from Download until Complete; Update does nothing while it is false.
    bool m_IsDirty = false;
    int32_t m_RequestTimeoutMillis = 0;
    int32_t m_ReadWriteTimeoutMillis = 0;

    int64_t m_DownloadedBytes = 0;
    int32_t m_DownloadedCount = 0;
    // Bytes of requests still running, summed afresh each frame, whereas m_DownloadedBytes holds
    // whole files that have arrived.
    int64_t m_DownloadingBytes = 0;
    int32_t m_ParallelDownloadCount = kDefaultParallelDownloadCount;
    std::string m_PercentFormat = kDefaultPercentFormat;
    KilnEngine::Ref<KilnEngine::UI::Text> m_ProgressText;
    KilnEngine::Ref<KilnEngine::UI::Slider> m_ProgressBar;
    int64_t m_TotalBytes = 0;
    int32_t m_TotalCount = 0;
};

} // namespace Networking
