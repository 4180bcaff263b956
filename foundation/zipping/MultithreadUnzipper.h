#pragma once
// MultithreadUnzipper: extracts a whole zip archive into a folder on up to
// MAX_THREAD_COUNT pool workers that share the archive's entries, while a
// progress bar and a text label follow the work on the main thread. The
// archive comes from a file or from the packaged streaming assets (read in
// place when they are plain files, otherwise downloaded next to the
// destination, extracted and deleted again).
//
// A zip handle is not safe across threads: each worker opens its own handle
// on the archive and only the queue of entries is shared, so each entry is
// taken by exactly one worker.
//
// The callback (may be null) gets (success, message) exactly once: at once
// on the calling thread for failures found before any work starts,
// otherwise on the main thread (a DelegateManager drain) after every worker
// has finished. A failed entry does not stop the others; the last failure's
// message is reported. Entries whose target would lie outside the
// destination are refused as failed entries, and a damaged entry leaves no
// file behind.
//
// Start extractions on the main thread. One extraction at a time per
// instance is the intended use; one started while another runs gets its own
// widgets and counters, and the properties follow the latest.

#include "foundation/zipping/BackgroundUnzipper.h"
#include "foundation/zipping/UnzipCallback.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Zipping {

class MultithreadUnzipper : public BackgroundUnzipper {
public:
    static constexpr int MAX_THREAD_COUNT = 4;
    static constexpr int DefaultParallelUnzipCount = 4;
    // Per worker; one progress update per chunk written.
    static constexpr size_t WriteBufferSize = 131072;

    MultithreadUnzipper();
    ~MultithreadUnzipper();

    // Workers asked for; see WorkerCount.
    int ParallelUnzipCount() const;
    void set_ParallelUnzipCount(int value);
    // .NET number format of the percentage in the label ("0.0"); taken when an extraction starts.
    const std::string& PercentFormat() const;
    void set_PercentFormat(std::string value);
    // The archive's length in bytes, set when an extraction starts. Main thread, as the rest.
    int64_t TotalBytes() const;
    // Reset to 0 when an extraction starts; the running count is the extraction's own.
    int64_t UnzippedBytes() const;
    // Workers the latest extraction started.
    int StartedWorkerCount() const;
    // The widgets of the running extraction; null once it has finished.
    SliderRef ProgressBar() const;
    TextRef ProgressText() const;

    // The asked count clamped to 1..min(queued entries, MAX_THREAD_COUNT);
    // 0 when nothing is queued.
    static int WorkerCount(int parallelUnzipCount, int64_t queuedEntries);

    void Unzip(const std::string& archiveFileName, const std::string& destinationDirectoryName,
               const UnzipCallback& callback, const SliderRef& progressBar, const TextRef& progressTxt);
    // An archive among the packaged streaming assets, named relative to that folder.
    void UnzipStreamingAssets(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                              const UnzipCallback& callback, const SliderRef& progressBar,
                              const TextRef& progressTxt);

private:
    class Core;
    // Kept by running work too, so an instance may go away mid-extraction.
    std::shared_ptr<Core> m_Core;
};

} // namespace Zipping
