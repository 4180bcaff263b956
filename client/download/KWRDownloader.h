#pragma once
// Networking::KWRDownloader: DownloaderBase over the engine's web request.
// Each frame while a batch runs it starts up to ParallelDownloadCount GETs of
// "address/DownloadPath" (plus "?time=" with the UTC seconds for http(s)
// addresses; only the first address is used), checks the running ones from
// last to first, and shows (downloaded + downloading) / total on the bar and
// as "<percent>%(<MB>MB/<total MB>MB)" on the text.
//
// A body of the expected size is checked against DownloadFile::Md5 (when
// given) and written on a pool worker, all or nothing (FileAtomic), to the
// file's FilePath; the entry then counts as finished. A failed request, a
// wrong size or digest, or a failed write puts the file back at the end of
// the pool, not to be started for REDOWNLOAD_INTERVAL ms. The batch
// completes (true) once every file is finished. Main thread only.

#include "client/download/DownloaderBase.h"

#include "kiln/base/ConcurrentQueue.h"
#include "kiln/engine/net/WebRequest.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Networking {

class KWRDownloader : public DownloaderBase {
public:
    static constexpr const char* TypeName = "Networking.KWRDownloader";
    static constexpr int32_t REDOWNLOAD_INTERVAL = 1000;
    static constexpr int32_t kRequestTimeoutFloorMillis = 1000;
    static constexpr int32_t kReadWriteTimeoutFloorMillis = 10000;
    static constexpr const char* kTimeQueryFormat = "?time={0}";
    static constexpr const char* kWriteFailedLog = "KWRDownloader.Write, path:{0}, error:{1}";

    struct DownloadInfo {
        std::shared_ptr<DownloadFile> FileInfo;
        std::shared_ptr<KilnEngine::Networking::WebRequest> Request;
        // UTC ticks before which the entry may not start.
        int64_t StartTicks = 0;
    };

    ~KWRDownloader() override;

    void Abort() override;
    void Download(const std::vector<std::string>& webAddr,
                  const std::vector<std::shared_ptr<DownloadFile>>& downloadFiles, System::Action<bool> callback,
                  int32_t noSpeedTimeoutMillis, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                  int64_t totalBytes) override;
    void Update() override;

private:
    // What a pool worker hands back after writing one body.
    struct Written {
        uint64_t generation = 0;
        std::shared_ptr<DownloadFile> file;
        bool ok = false;
    };

    void StartEntries();
    void CheckEntries();
    void TakeWritten();
    void ShowProgress();
    void Requeue(std::shared_ptr<DownloadFile> file);
    void DisposeRunning();

    std::shared_ptr<System::Threading::ConcurrentQueue<Written>> m_DownloadedQueue =
        std::make_shared<System::Threading::ConcurrentQueue<Written>>();
    std::vector<DownloadInfo> m_DownloadingFiles;
    std::deque<DownloadInfo> m_DownloadPool;
    std::string m_TotalMB;
    std::string m_WebAddr;
    // Entries written in this batch.
    int32_t m_FinishedCount = 0;
    // Tells this batch's worker writes from those of an aborted one.
    uint64_t m_Generation = 0;
};

} // namespace Networking
