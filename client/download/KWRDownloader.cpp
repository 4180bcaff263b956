/*
 * Moves each file of a batch from the waiting pool to the running list, then to a pool worker that
 * writes it, and back through a concurrent queue to Update. Lists and counters are touched only on
 * the main thread; a worker gets its own shared pointers and reports through the queue. Each
 * result carries the generation of its batch, and Download and Abort raise that number so late
 * results are ignored.
 */
#include "client/download/KWRDownloader.h"

#include "foundation/helper/Util.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Format.h"
#include "kiln/base/Hash.h"
#include "kiln/base/MainThread.h"
#include "kiln/base/NumberFormat.h"
#include "kiln/base/ThreadPool.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace Networking {

using KilnEngine::Networking::WebRequest;
using KilnEngine::Networking::WebRequestResult;

namespace {

constexpr int64_t kMillisPerSecond = 1000;

// Folds ASCII letters only, which is enough for hex digests and does not depend on the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// Checks and writes one body (pool worker); false on a wrong digest or a failed write.
bool WriteBody(const DownloadFile& file, const std::vector<uint8_t>& body) {
    // The digest is checked before any folder is made or file written, so a wrong body leaves the
    // disk untouched.
    if (!file.Md5.empty() &&
        !EqualsIgnoreCase(System::Security::Hash::ToHexLower(System::Security::Hash::Md5(body)), file.Md5)) {
        KilnEngine::Debug::LogError(System::Format(KWRDownloader::kWriteFailedLog, file.FilePath, "MD5 mismatch"));
        return false;
    }
    // A failure to create the folder is not reported here; the result of the write below decides.
    std::error_code ignored;
    const std::filesystem::path target(file.FilePath);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    const KilnEngine::FileAtomic::Result written = KilnEngine::FileAtomic::WriteAllBytes(file.FilePath, body);
    if (!written) KilnEngine::Debug::LogError(System::Format(KWRDownloader::kWriteFailedLog, file.FilePath, written.error));
    return written.ok;
}

} // namespace

// Workers may still be writing at this point. They hold the queue by shared pointer, so their late
// Enqueue does not need this object.
KWRDownloader::~KWRDownloader() {
    DisposeRunning();
}

void KWRDownloader::DisposeRunning() {
    for (DownloadInfo& info : m_DownloadingFiles) {
        // An exception from one Dispose is swallowed so that the remaining requests are disposed
        // too, and so that none escapes from the destructor.
        try {
            if (info.Request) info.Request->Dispose();
        } catch (...) {
        }
    }
    m_DownloadingFiles.clear();
}

// The two unnamed parameters, the no-speed timeout and the total size, are not used; the total is
// summed from the files instead.
void KWRDownloader::Download(const std::vector<std::string>& webAddr,
                             const std::vector<std::shared_ptr<DownloadFile>>& downloadFiles,
                             System::Action<bool> callback, int32_t, int32_t requestTimeoutMillis,
                             int32_t readWriteTimeoutMillis, int64_t) {
    KILN_ASSERT_MAIN_THREAD();
    // A batch still running is dropped here, and its callback is replaced further down without
    // being called.
    DisposeRunning();
    m_DownloadPool.clear();
    m_DownloadedQueue->Clear();
    // Clearing the queue is not enough: a worker of the previous batch may enqueue afterwards, and
    // the new number exposes its result.
    ++m_Generation;
    m_FinishedCount = 0;
    m_DownloadedBytes = 0;
    m_DownloadedCount = 0;
    m_DownloadingBytes = 0;
    m_WebAddr = webAddr.empty() ? std::string() : webAddr.front();
    m_Callback = std::move(callback);
    m_IsDirty = true;
    m_RequestTimeoutMillis = std::max(requestTimeoutMillis, kRequestTimeoutFloorMillis);
    m_ReadWriteTimeoutMillis = std::max(readWriteTimeoutMillis, kReadWriteTimeoutFloorMillis);
    m_TotalBytes = 0;
    for (const auto& file : downloadFiles) {
        if (!file) continue;
        m_TotalBytes += file->FileBytes;
        m_DownloadPool.push_back(DownloadInfo{file, nullptr, 0});
    }
    // Counted from the pool rather than from the argument, because skipped null entries never
    // finish and would keep the batch from completing.
    m_TotalCount = static_cast<int32_t>(m_DownloadPool.size());
    m_TotalMB = Helper::Util::B2MB(m_TotalBytes);
    if (m_ProgressBar) m_ProgressBar->set_value(0.0f);
    if (m_ProgressText)
        m_ProgressText->set_text(System::FormatNumber(0.0, m_PercentFormat) + "%(" + Helper::Util::B2MB(0) + "MB/" +
                                 m_TotalMB + "MB)");
}

void KWRDownloader::Abort() {
    Complete(false);
    m_DownloadPool.clear();
    DisposeRunning();
    m_DownloadedQueue->Clear();
    // Results that workers deliver after this point carry the old number and are dropped by
    // TakeWritten.
    ++m_Generation;
}

void KWRDownloader::Update() {
    if (!m_IsDirty) return;
    TakeWritten();
    // A file being written is in neither list, so the finished count is needed as well. An empty
    // batch passes at once with 0 >= 0 and completes with true on the first Update.
    if (m_DownloadPool.empty() && m_DownloadingFiles.empty() && m_FinishedCount >= m_TotalCount) {
        Complete(true);
        return;
    }
    StartEntries();
    CheckEntries();
    ShowProgress();
}

void KWRDownloader::Requeue(std::shared_ptr<DownloadFile> file) {
    // Widened to 64 bits before multiplying, since the tick count of a delay can outgrow 32 bits.
    const int64_t notBefore =
        System::Clock::UtcNowTicks() + int64_t{REDOWNLOAD_INTERVAL} * System::Clock::TicksPerMillisecond;
    m_DownloadPool.push_back(DownloadInfo{std::move(file), nullptr, notBefore});
}

void KWRDownloader::TakeWritten() {
    std::vector<Written> written;
    m_DownloadedQueue->TryDequeueAll(written);
    for (Written& entry : written) {
        // Its counters were reset with the old batch, so applying this result would spoil those of
        // the current one.
        if (entry.generation != m_Generation) continue;
        if (entry.ok) {
            ++m_FinishedCount;
            continue;
        }
        // Counted when the body arrived; taken back so it counts once when it succeeds.
        m_DownloadedBytes -= entry.file->FileBytes;
        --m_DownloadedCount;
        Requeue(std::move(entry.file));
    }
}

void KWRDownloader::StartEntries() {
    const auto running = static_cast<int64_t>(m_DownloadingFiles.size());
    if (running >= m_ParallelDownloadCount || m_WebAddr.empty()) return;
    const int64_t free = m_ParallelDownloadCount - running;
    // Fixed before the loop, so entries requeued inside it do not extend it. With a limit of 40,
    // 37 running and 10 waiting, at most 3 are tried.
    const int64_t count = std::min<int64_t>(free, static_cast<int64_t>(m_DownloadPool.size()));
    const int64_t now = System::Clock::UtcNowTicks();
    // Both timeouts are joined into one for the whole request; with the floors of 1000 and 10000
    // ms it is at least 11 seconds. The sum is made in 64 bits to avoid overflow.
    const int timeoutSeconds =
        static_cast<int>((int64_t{m_RequestTimeoutMillis} + m_ReadWriteTimeoutMillis) / kMillisPerSecond);
    for (int64_t i = 0; i < count; ++i) {
        // Fresh entries have StartTicks 0 and stand first, and requeued ones are appended with
        // later times, so nothing behind an entry that is not due needs a look.
        if (m_DownloadPool.front().StartTicks > now) break;
        DownloadInfo info = std::move(m_DownloadPool.front());
        m_DownloadPool.pop_front();
        std::string url = m_WebAddr + "/" + info.FileInfo->DownloadPath;
        if (m_WebAddr.starts_with("http")) url += System::Format(kTimeQueryFormat, Helper::Util::GetUtcNow());
        try {
            info.Request = WebRequest::Get(url);
            info.Request->set_timeout(timeoutSeconds);
            info.Request->SendWebRequest();
        } catch (...) {
            KilnEngine::Debug::LogException(std::current_exception());
            // The request is null when Get itself threw.
            if (info.Request) info.Request->Dispose();
            Requeue(std::move(info.FileInfo));
            continue;
        }
        m_DownloadingFiles.push_back(std::move(info));
    }
}

void KWRDownloader::CheckEntries() {
    m_DownloadingBytes = 0;
    // Runs backwards so that erasing entry i does not shift the entries still to be visited.
    for (size_t i = m_DownloadingFiles.size(); i-- > 0;) {
        DownloadInfo& info = m_DownloadingFiles[i];
        if (!info.Request->isDone()) {
            m_DownloadingBytes += static_cast<int64_t>(info.Request->downloadedBytes());
            continue;
        }
        // Moved out first, because the erase invalidates the info reference.
        DownloadInfo done = std::move(info);
        m_DownloadingFiles.erase(m_DownloadingFiles.begin() + static_cast<std::ptrdiff_t>(i));
        const auto& handler = done.Request->downloadHandler();
        // Success alone is not enough: the body must have exactly FileBytes bytes, so a truncated
        // reply is fetched again.
        const bool ok = done.Request->result() == WebRequestResult::Success && done.Request->error().empty() &&
                        handler && static_cast<int64_t>(handler->data().size()) == done.FileInfo->FileBytes;
        if (!ok) {
            done.Request->Dispose();
            Requeue(std::move(done.FileInfo));
            continue;
        }
        // Counted before the write so the bar does not drop while a worker has the file;
        // TakeWritten takes it back if the write fails.
        m_DownloadedBytes += done.FileInfo->FileBytes;
        ++m_DownloadedCount;
        // Copied before the request is disposed, so the worker owns its bytes.
        auto body = std::make_shared<std::vector<uint8_t>>(handler->data());
        done.Request->Dispose();
        auto queue = m_DownloadedQueue;
        const uint64_t generation = m_Generation;
        std::shared_ptr<DownloadFile> file = std::move(done.FileInfo);
        // The lambda captures shared pointers and the generation but not this, so it may run after
        // the downloader is gone.
        System::Threading::ThreadPool::Default().QueueUserWorkItem([queue, generation, file, body] {
            bool ok = false;
            try {
                ok = WriteBody(*file, *body);
            } catch (...) {
                KilnEngine::Debug::LogException(std::current_exception());
            }
            // Reached after an exception too, with ok still false. Without a result the file would
            // be in no list and the batch would never complete.
            queue->Enqueue(Written{generation, file, ok});
        });
    }
}

void KWRDownloader::ShowProgress() {
    const int64_t shown = m_DownloadingBytes + m_DownloadedBytes;
    // With 50 bytes downloaded, 30 in progress and a total of 200 the ratio is 0.4, shown as 40
    // percent. A total of 0 gives 0 instead of a division by zero.
    const double ratio = m_TotalBytes > 0 ? static_cast<double>(shown) / static_cast<double>(m_TotalBytes) : 0.0;
    if (m_ProgressBar) m_ProgressBar->set_value(static_cast<float>(ratio));
    if (m_ProgressText)
        m_ProgressText->set_text(System::FormatNumber(ratio * 100.0, m_PercentFormat) + "%(" +
                                 Helper::Util::B2MB(shown) + "MB/" + m_TotalMB + "MB)");
}

} // namespace Networking
