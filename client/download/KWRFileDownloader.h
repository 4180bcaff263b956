#pragma once
// Networking::KWRFileDownloader: downloads single large files (above all the
// application package of an app upgrade) with the engine's web request, as
// routines stepped once per frame. A component on the persistent "Manager"
// object (ManagerBuilder::Get); the Lua game uses EnqueueTask and
// MaxDownloadTask.
//
// At most MaxDownloadTask downloads run at once, the rest wait in arrival
// order; asking again for a file that runs (same save path, address equal up
// to the query) only adds the callbacks, so every caller hears the outcome
// once. A download writes into savePath + ".temp" and, with resuming on and
// a partial file present, asks the server for the size (HEAD) and the rest
// with a byte range; a server that ignores the range starts the partial file
// over instead of having its whole body appended. In SDK mode the free
// storage is checked (the launcher's alert offers retry and cancel). Each
// frame the progress callback gets (url, bytes present, total, bytes per
// second). When the body is complete (and, with a known size, of that size)
// the partial file replaces the target in one rename.
//
// Failures: HEAD 404 fails at once (partial file deleted, no retry); a 404
// on the GET deletes the partial file and uses a try; any other failure uses
// a try, and the task starts over (HEAD included) while tries remain. A
// request on which no byte moves for kStallTimeoutSeconds is aborted and
// counts as a failed try, so a stalled connection never hangs a download
// that has no time-out of its own.
//
// Callbacks run on the main thread; one that throws is logged and the
// download's bookkeeping goes on. Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Routine.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Networking {

class KWRFileDownloader : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Networking.KWRFileDownloader";

    static constexpr int32_t kDefaultMaxDownloadTask = 5;
    static constexpr const char* kTempSuffix = ".temp";
    static constexpr const char* kStartLog = "KWRFileDownloader start download>";
    static constexpr const char* kFinishLog = "KWRFileDownloader finish download>";
    static constexpr const char* kFailedLog = "KWRFileDownloader download failed>";
    static constexpr const char* kRefusedLog = "KWRFileDownloader.EnqueueTask, refused url:{0}, path:{1}: {2}";
    static constexpr const char* kRangeFormat = "bytes={0}-{1}";
    static constexpr const char* kContentLengthHeader = "Content-Length";
    static constexpr const char* kRangeHeader = "Range";
    // Launcher text keys of the storage alert.
    static constexpr const char* kHintKey = "hint";
    static constexpr const char* kStorageNotEnoughKey = "storage_not_enough";
    static constexpr const char* kRetryKey = "retry";
    static constexpr const char* kCancelKey = "cancel";
    static constexpr int64_t kBytesPerMiB = int64_t{1024} * 1024;
    // Time-out of the size request when the task has none.
    static constexpr int32_t kHeadTimeoutSeconds = 30;
    // No byte for this long (process clock) aborts the request.
    static constexpr double kStallTimeoutSeconds = 60.0;
    static constexpr double kSpeedSampleSeconds = 1.0;

    // (url, success)
    using ResultCallback = System::Action<std::string, bool>;
    // (url, bytes present, total bytes, bytes per second), saturated to int.
    using ProgressCallback = System::Action<std::string, int32_t, int32_t, int32_t>;

    struct DownloadTask {
        std::string url;
        std::string savePath;
        ResultCallback callback;
        int32_t tryTimes = 0;
        ProgressCallback progressCallback;
        bool continueAtStopPoint = false;
        // The GET's time-out in seconds; 0: none.
        int32_t timeout = 0;

        // Equal up to the query: the part before the other address's "?"
        // (or, when it has none, before this one's), else the whole text.
        bool IsSameUrl(const std::string& otherUrl) const;
        bool Matches(const std::string& otherUrl, const std::string& otherSavePath) const {
            return savePath == otherSavePath && IsSameUrl(otherUrl);
        }
        // Clears every field but timeout, for reuse.
        void Free();
    };

    // Downloads that may run at once.
    int32_t MaxDownloadTask = kDefaultMaxDownloadTask;

    void Awake() override;

    // Queues (or joins) a download; see the header comment. An empty,
    // non-http(s) or malformed url, or an empty save path or one with a NUL
    // or a ".." segment, is refused: the result callback gets false at once.
    void EnqueueTask(std::string url, std::string savePath, ResultCallback resultCallback,
                     ProgressCallback progressCallback, int32_t tryTimes, bool continueAtStopPoint, bool dontWait,
                     int32_t requestTimeout);

    // --- inspection (tests, diagnostics) ---
    int32_t CurrentTaskCount() const noexcept { return _currentTaskCount; }
    size_t WaitingCount() const noexcept { return _waitingTask.size(); }
    size_t DownloadingCount() const noexcept { return _downloadingList.size(); }
    size_t FreeCount() const noexcept { return _freeList.size(); }

private:
    using Task = std::shared_ptr<DownloadTask>;

    void StartTask(const Task& task);
    void StartNext();
    void Free(const Task& task);
    void RemoveDownloading(const Task& task);
    void GiveBackSlot(bool& held);
    // After a failed try: again while tries remain, else the failure.
    void RetryOrFail(const Task& task);
    void Finish(const Task& task, bool outcome);
    void AskForStorage(const Task& task, int32_t neededMiB);
    // `ran` is set as the routine's first step (StartCoroutine refuses inactive hosts).
    KilnEngine::Routine Download(Task task, std::shared_ptr<bool> ran);

    static void CallResult(const Task& task, bool outcome);
    static void CallProgress(const Task& task, int64_t present, int64_t total, double speed);

    int32_t _currentTaskCount = 0;
    std::vector<Task> _waitingTask;
    std::deque<Task> _freeList;
    std::vector<Task> _downloadingList;
};

} // namespace Networking
