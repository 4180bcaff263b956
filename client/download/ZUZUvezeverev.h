#pragma once
// Networking::ZUZUvezeverev: the resumable hot-update downloader. It fetches
// a batch of files from a list of mirror addresses on up to TASK_MAX_COUNT
// worker threads, each file into its partial file, resumed with a byte-range
// request after an interruption. A request goes to the address HTTP-DNS
// resolved (with the real name in the Host header) when one is at hand.
//
// Per attempt: the mirror is chosen by the worker's failures (the first
// mirror for the first attempt and RETRY_TIMES retries, then two attempts
// each, cycling); a failed file goes to the end of the queue and is tried
// again after RetryDelayMillis as long as the batch runs. A finished file is
// checked on the worker: its length, and its MD5 against DownloadFile::Md5.
// A digest that does not match deletes only that partial file and fails the
// batch. Only when every file is complete and verified are the partial files
// moved into place (one rename each), so a bad download never touches the
// file it would replace.
//
// On the main thread three frame timers run while a batch does: the progress
// tick (every UPDATE_FRAME_INTERVAL s: the progress event, the per-attempt
// telemetry, and the batch's end once every worker has left), the speed
// sampler (every second) and the no-speed watchdog (every no-speed time-out:
// nothing received or verified since the last look cancels the batch).
// Cancelling, by the watchdog or by Close, only flags the workers and aborts
// their requests; it never waits for them. The completion event of a
// cancelled batch comes once the workers have left (or, should one hang in
// the system, kCancelGraceSeconds per worker later).
//
// Events are raised on the main thread; the refusal of a Download is raised
// inside that call. The hot update subscribes both events, and in its
// completion handler removes them and calls Close. Byte counts are 64-bit.
// Main thread only (the workers are internal).

#include "client/download/DownloadEventHandlers.h"
#include "client/download/DownloadFile.h"
#include "client/httpdns/HttpDnsResult.h"

#include "kiln/base/Event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Timing {
class Timer;
}

namespace Networking {

class ZUZUvezeverev {
public:
    static constexpr int32_t BUFFER_LENGTH = 131072;
    static constexpr int32_t RETRY_TIMES = 2;
    static constexpr int32_t TASK_MAX_COUNT = 4;
    static constexpr float UPDATE_FRAME_INTERVAL = 0.033f;

    static constexpr int32_t kRequestTimeoutFloorMillis = 5000;
    static constexpr int32_t kReadWriteTimeoutFloorMillis = 10000;
    static constexpr int32_t kNoSpeedTimeoutFloorMillis = 7000;
    static constexpr int32_t kRetryDelayMillis = 1000;
    static constexpr float kSpeedSampleSeconds = 1.0f;
    // How long a cancelled batch waits for each worker before it ends anyway.
    static constexpr double kCancelGraceSeconds = 15.0;

    static constexpr const char* kAnotherDownloadingError = "There is Another Downloading.";
    static constexpr const char* kArgumentFilesError = "Error Argument downloadFiles.";
    static constexpr const char* kArgumentWebAddrError = "Error Argument webAddr.";
    static constexpr const char* kInvalidFileCatchLog = "ZUZUvezeverev.Download, refused file {0}: {1}";
    static constexpr const char* kNoSpeedError = "Have no speed long time. BytesReceived:{0}";
    static constexpr const char* kFileSizeError = "File Size Error. Local File Length:{0}, File Bytes:{1}";
    static constexpr const char* kMd5Error = "File MD5 Error. Local File MD5:{0}, File MD5:{1}, File:{2}";
    static constexpr const char* kCancelledError = "Download cancelled.";
    static constexpr const char* kNotFinishedError = "Download not finished. Files:{0}/{1}";
    static constexpr const char* kUpdateFrameError = "ZUZUvezeverev.UpdateFrame error:";
    static constexpr const char* kUrlFormat = "{0}/{1}?time={2}";

    // One attempt at one file, as the workers report it to telemetry.
    struct DownloadResult {
        bool OK = false;
        std::string Error;
        int32_t DurationMillis = 0;
        int64_t FileBytes = 0;
        std::string Host;
        std::string Ip;
        std::string Url;

        // Indented JSON of the fields; "DownloadResult" when that fails.
        std::string ToString() const;
    };

    // The running batch and the workers' shared state (ZUZUvezeverevState.h).
    struct DowloadState;
    struct TaskContext;

    ZUZUvezeverev() = default;
    // Closes a running batch (without an event).
    ~ZUZUvezeverev();
    ZUZUvezeverev(const ZUZUvezeverev&) = delete;
    ZUZUvezeverev& operator=(const ZUZUvezeverev&) = delete;

    System::Event<ZUZUvezeverev*, const DownloadCompletedEventArgs&> DownloadCompleted;
    System::Event<ZUZUvezeverev*, const DownloadProgressChangedEventArgs&> DownloadProgressChanged;

    // Pause of a worker after a failed attempt (tests shorten it).
    int32_t RetryDelayMillis = kRetryDelayMillis;

    // Starts a batch. Refused, with one completion event raised at once (not
    // cancelled, not OK, zero counts): a batch is running
    // (kAnotherDownloadingError); no files, or a null or invalid file
    // (kArgumentFilesError, the reason to the catch log); no address or an
    // empty one (kArgumentWebAddrError). dnsResults is used only with one
    // entry per address. Time-outs are raised to their floors.
    void Download(const std::vector<std::string>& webAddr,
                  const std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>>& dnsResults,
                  const std::vector<std::shared_ptr<DownloadFile>>& downloadFiles, int32_t requestTimeoutMillis,
                  int32_t readWriteTimeoutMillis, int32_t noSpeedTimeoutMillis);

    // Stops the timers and forgets a running batch: its workers are told to
    // stop and their requests aborted; no event follows. Never blocks.
    void Close();

    bool IsDownloading() const noexcept { return m_DownloadState != nullptr; }

    // Worker threads of every downloader that have not left yet (tests wait
    // for 0 before tearing the process state down).
    static int LiveWorkerCount();

private:
    void Refuse(const std::string& error);
    void StartTimers(float noSpeedSeconds);
    void StopTimers();
    // Progress tick: the progress event, the telemetry of finished attempts,
    // and the batch's end once its workers have left.
    void UpdateFrame();
    void SampleSpeed();
    void CheckNoSpeed();
    // Flags the workers to stop and aborts their requests.
    static void CancelWorkers(DowloadState& state);
    void DrainResults(DowloadState& state);
    void Complete(const std::shared_ptr<DowloadState>& state);
    static void RunWorker(const std::shared_ptr<DowloadState>& state, TaskContext& context);
    // Count a worker in LiveWorkerCount before its thread starts, and out as it leaves.
    static void NoteWorkerStarted();
    static void NoteWorkerGone();

    std::shared_ptr<DowloadState> m_DownloadState;
    std::shared_ptr<Timing::Timer> m_NetworkCheckTimer;
    std::shared_ptr<Timing::Timer> m_SpeedSampleTimer;
    std::shared_ptr<Timing::Timer> m_UpdateFrameTimer;
    std::shared_ptr<DownloadProgressChangedEventArgs> m_DownloadProgressChangedEventArgs;
    // Cleared by the destructor: an event handler may destroy the downloader,
    // and the step that raised the event must not touch it afterwards.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Networking
