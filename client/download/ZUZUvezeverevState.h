#pragma once
// The shared state of one ZUZUvezeverev batch: what the main thread and the
// workers both reach. The batch lives as long as anybody holds it, so a
// closed downloader can forget it while its workers finish.
//
// Who touches what:
// - main thread only: the timers' counters (LastBytesReceived,
//   LastNoSpeedBytesReceived), WatchdogCancelled, CancelledAtSeconds, Sw*;
// - under m_TaskLocker: m_DownloadQueue and the first verification error;
// - atomics: everything the workers count or flag;
// - TaskContext::CurrentRequest under that context's lock.

#include "client/download/ZUZUvezeverev.h"

#include "kiln/base/CancellationToken.h"
#include "kiln/base/ConcurrentQueue.h"
#include "kiln/base/LongRunningTask.h"
#include "kiln/base/net/HttpRequestHandle.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Networking {

struct ZUZUvezeverev::TaskContext {
    std::vector<std::string> WebAddr;
    // One per address, or empty when they are not to be used.
    std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> DnsResults;
    int32_t RequestTimeoutMillis = 0;
    int32_t ReadWriteTimeoutMillis = 0;
    // Failed attempts of this worker; they choose the mirror.
    int32_t DownloadFailedTimes = 0;
    // The read buffer (hashing), made once per batch.
    std::vector<uint8_t> Buffer;
    System::Threading::CancellationToken Cts;
    // The request in flight, so that a cancel can abort it.
    std::shared_ptr<System::Net::HttpRequestHandle> CurrentRequest;
    std::mutex RequestLock;
    // The worker left its loop normally (not cancelled).
    std::atomic<bool> isTaskFinish{false};

    void SetCurrentRequest(std::shared_ptr<System::Net::HttpRequestHandle> request) {
        std::lock_guard<std::mutex> guard(RequestLock);
        CurrentRequest = std::move(request);
    }
    void AbortCurrentRequest() {
        std::shared_ptr<System::Net::HttpRequestHandle> request;
        {
            std::lock_guard<std::mutex> guard(RequestLock);
            request = CurrentRequest;
        }
        if (request) request->Abort();
    }
};

struct ZUZUvezeverev::DowloadState {
    std::vector<std::shared_ptr<DownloadFile>> DownloadFiles;
    // Body bytes written in this batch (an emptied attempt's bytes stay counted).
    std::atomic<int64_t> BytesReceived{0};
    // Bytes still missing when the batch started.
    int64_t TotalBytesToReceive = 0;
    // Files finished and verified.
    std::atomic<int32_t> FileCountReceived{0};
    int32_t TotalFileCountToReceive = 0;
    // Batch start and end on the process clock (seconds); end < 0 while running.
    double SwStartSeconds = 0.0;
    double SwEndSeconds = -1.0;
    std::shared_ptr<System::Threading::CancellationTokenSource> Cts;
    int64_t LastBytesReceived = 0;
    // Received plus verified bytes at the watchdog's last look.
    int64_t LastNoSpeedBytesReceived = 0;

    // Bytes hashed while verifying: work the watchdog counts as progress.
    std::atomic<int64_t> BytesVerified{0};
    // Workers stop reading once set (Close or the watchdog).
    std::atomic<bool> m_Cancelled{false};
    bool WatchdogCancelled = false;
    double CancelledAtSeconds = 0.0;
    // Finished attempts go to telemetry from here; closed after Close.
    System::Threading::ConcurrentQueue<DownloadResult> m_DownloadResultQueue;
    std::atomic<bool> ResultQueueOpen{true};

    std::mutex m_TaskLocker;
    std::deque<std::shared_ptr<DownloadFile>> m_DownloadQueue;
    // The first file (in batch order) whose digest did not match, and why.
    size_t VerifyFailedIndex = SIZE_MAX;
    std::string VerifyError;

    int32_t RetryDelayMillis = kRetryDelayMillis;
    std::vector<std::unique_ptr<TaskContext>> m_TaskContexts;
    std::vector<System::Threading::LongRunningTask> Workers;
    std::atomic<int> RunningWorkers{0};

    // Batch position of a file (SIZE_MAX when not in the batch).
    size_t IndexOf(const DownloadFile* file) const {
        for (size_t i = 0; i < DownloadFiles.size(); ++i)
            if (DownloadFiles[i].get() == file) return i;
        return SIZE_MAX;
    }
};

} // namespace Networking
