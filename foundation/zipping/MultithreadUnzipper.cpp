/*
 * Extracts a zip archive on several pool threads and reports the outcome through a callback. The
 * main thread lists the entries into a queue and fixes the worker count; each worker then opens
 * its own handle and takes entries until the queue is empty. The workers share a MultiRun with the
 * queue, the byte count and the result, and the last one to finish queues the completion. Archives
 * come from a file, an open input or the streaming assets, and all three routes lead to
 * UnzipStream.
 */
#include "foundation/zipping/MultithreadUnzipper.h"

#include "foundation/helper/Util.h"
#include "foundation/io/OSPath.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/seams/ArchiveFetch.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/zipping/ArchivePaths.h"
#include "foundation/zipping/ExtractTarget.h"
#include "foundation/zipping/UnzipProgress.h"
#include "foundation/zipping/UnzipSteps.h"

#include "kiln/base/ConcurrentQueue.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/MainThread.h"
#include "kiln/base/ThreadPool.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/StreamingAssets.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace Zipping {

namespace {

using UnzipSteps::Answer;
using UnzipSteps::CurrentError;

constexpr const char* kName = "MultithreadUnzipper";
constexpr const char* kStreamFailed = "MultithreadUnzipper.Unzip Stream, Catch Exception:{0}";
constexpr const char* kDecompressFailed = "MultithreadUnzipper.Unzip Decompress, Catch Exception:{0}";
constexpr const char* kStreamingAssetsFailed = "MultithreadUnzipper.UnzipStreamingAssets, Catch Exception:{0}";
constexpr const char* kDeleteFailed =
    "MultithreadUnzipper.UnzipStreamingAssets, archiveFilePath:{0}, destinationDirectoryName:{1}, Exception:{2}";
constexpr const char* kDownloadMissing = " not exist";

struct QueuedEntry {
    int64_t index = 0;
    std::string name;
};

// One extraction, shared by the starting step, the workers and the completion.
struct MultiRun : UnzipSteps::Job {
    std::atomic<int64_t> decompressedBytes{0};
    System::Threading::ConcurrentQueue<QueuedEntry> entries;
    int workers = 0;
    // Workers still running; the one that brings it to 0 queues the completion.
    std::atomic<int> running{0};

    // Last failure wins, as the workers report them.
    void Fail(std::string message) {
        std::lock_guard<std::mutex> guard(m_ResultLock);
        m_Ok = false;
        m_Err = std::move(message);
    }
    std::pair<bool, std::optional<std::string>> Result() {
        std::lock_guard<std::mutex> guard(m_ResultLock);
        return {m_Ok, m_Err};
    }

private:
    std::mutex m_ResultLock;
    bool m_Ok = true;
    std::optional<std::string> m_Err;
};

// The result is read when the queued action runs rather than here, and the captured pointer keeps
// the run alive until then.
void Complete(const std::shared_ptr<MultiRun>& run) {
    DelegateManager::Add([run] {
        auto [ok, err] = run->Result();
        run->Finish(ok, std::move(err));
    });
}

// fetch_sub returns the value before the subtraction: three workers see 3, 2 and 1, and only the
// one seeing 1 completes the run. The acquire-release order makes the other workers' earlier
// writes visible to it.
void FinishWorker(const std::shared_ptr<MultiRun>& run) {
    if (run->running.fetch_sub(1, std::memory_order_acq_rel) == 1) Complete(run);
}

void ExtractOne(MultiRun& run, const ZipReadHandle& handle, const QueuedEntry& entry, std::vector<uint8_t>& buffer) {
    const std::string target = ExtractTarget::Resolve(run.destination, entry.name);
    if (ExtractTarget::IsFolderEntry(entry.name)) {
        ExtractTarget::EnsureFolder(target);
        return;
    }
    // An archive may list a file before its folder or leave the folder out, so the parent is made
    // here, possibly by several workers at once.
    ExtractTarget::EnsureFolder(ExtractTarget::ParentOf(target));
    handle.ExtractEntry(entry.index, target, buffer, [&run](int64_t n) {
        // fetch_add returns the old total, so n is added again: 100 bytes before and 50 now give
        // 150. Posts from different workers can arrive out of order, a smaller total after a
        // larger one.
        const int64_t done = run.decompressedBytes.fetch_add(n, std::memory_order_relaxed) + n;
        UnzipProgress::Post(run.progress, UnzipProgress::Fraction(done, run.totalBytes));
    });
}

// The inner catch costs one entry and lets the worker go on with the next. The outer one covers a
// handle or buffer that can't be had and leaves the queue to the other workers. FinishWorker
// stands after both, since a worker leaving without it would keep the completion from being
// queued.
void Work(const std::shared_ptr<MultiRun>& run) {
    try {
        // This worker's own handle: libzip handles are not shared between
        // threads. The listing already checked the archive's consistency.
        const ZipReadHandle handle = run->input->OpenHandle(false);
        std::vector<uint8_t> buffer(MultithreadUnzipper::WriteBufferSize);
        QueuedEntry entry;
        // The queue is filled before the first worker starts and nothing is added later, so
        // finding it empty ends the worker.
        while (run->entries.TryDequeue(entry)) {
            try {
                ExtractOne(*run, handle, entry, buffer);
            } catch (...) {
                run->Fail(System::Format(kDecompressFailed, CurrentError()));
            }
        }
    } catch (...) {
        run->Fail(System::Format(kDecompressFailed, CurrentError()));
    }
    FinishWorker(run);
}

// A failed delete is only logged and leaves the extraction's result alone; a file already gone is
// no error. The exception is built for its text and not thrown.
void DeleteDownloaded(const std::string& archiveFilePath, const std::string& destination) {
    std::error_code ec;
    std::filesystem::remove(archiveFilePath, ec);
    if (!ec) return;
    const System::IOException error("cannot delete " + archiveFilePath + ": " + ec.message());
    Foundation::Seams::CatchLog::DoCatchLog(System::Format(
        kDeleteFailed, archiveFilePath, destination, System::DescribeException(std::make_exception_ptr(error))));
}

} // namespace

// Held by shared_ptr so that a download still under way can keep it alive after its
// MultithreadUnzipper is destroyed.
class MultithreadUnzipper::Core : public std::enable_shared_from_this<Core> {
public:
    int parallelUnzipCount = DefaultParallelUnzipCount;
    std::string percentFormat = UnzipProgress::DefaultPercentFormat;
    int64_t totalBytes = 0;
    int64_t unzippedBytes = 0;
    // The latest extraction (main thread).
    std::shared_ptr<MultiRun> latest;

    void UnzipFile(const std::string& archiveFileName, const std::string& destination, const UnzipCallback& callback,
                   const SliderRef& progressBar, const TextRef& progressTxt) {
        auto input = UnzipSteps::OpenArchiveFile(archiveFileName, callback, kName);
        if (input) UnzipStream(input, destination, callback, progressBar, progressTxt);
    }

    // A packaged archive is extracted from where it lies and kept. Otherwise it is downloaded into
    // the destination, extracted from there and deleted. Failures before the download starts are
    // answered at once.
    void UnzipStreamingAssets(const std::string& archiveFileName, const std::string& destination,
                              const UnzipCallback& callback, const SliderRef& progressBar,
                              const TextRef& progressTxt) {
        const std::string packaged = KilnEngine::Application::streamingAssetsPath();
        if (!packaged.empty() && !archiveFileName.empty() && KilnEngine::StreamingAssets::Exists(archiveFileName)) {
            UnzipFile(packaged + "/" + archiveFileName, destination, callback, progressBar, progressTxt);
            return;
        }
        std::string url;
        std::string archiveFilePath;
        try {
            // The download lands in the destination; without one it would land at the root.
            UnzipSteps::RequireDestination(destination);
            url = Helper::Util::GetStreamingAssetsURL(archiveFileName);
            archiveFilePath = System::IO::OSPath::Combine(destination, archiveFileName);
            // The archive name may hold folders: "packs/a.zip" needs its "packs" folder before the
            // download can write there.
            ExtractTarget::EnsureFolder(ExtractTarget::ParentOf(archiveFilePath));
        } catch (...) {
            Answer(callback, false, System::Format(kStreamingAssetsFailed, CurrentError()));
            return;
        }
        auto self = shared_from_this();
        Foundation::Seams::ArchiveFetch::Current()->DownloadFile(
            url, archiveFilePath, UnzipSteps::FetchOptions(),
            [self, archiveFilePath, destination, callback, progressBar, progressTxt](std::string error) {
                if (!error.empty()) {
                    Answer(callback, false, std::move(error));
                    return;
                }
                if (!ArchivePaths::IsFile(archiveFilePath)) {
                    Answer(callback, false, archiveFilePath + kDownloadMissing);
                    return;
                }
                // The copy goes whatever the extraction's outcome, before the caller hears of it.
                const UnzipCallback removeThenAnswer = [archiveFilePath, destination, callback](
                                                           bool success, std::optional<std::string> message) {
                    DeleteDownloaded(archiveFilePath, destination);
                    Answer(callback, success, std::move(message));
                };
                // removeThenAnswer takes the place of callback, so a failure reported while
                // opening the archive also goes through the delete. UnzipStream asserts the main
                // thread, so the download's callback has to arrive there.
                self->UnzipFile(archiveFilePath, destination, removeThenAnswer, progressBar, progressTxt);
            });
    }

    // No worker exists before Start, so a failure up to that point is answered directly rather
    // than through Complete. A new extraction doesn't stop an earlier one: that run is held by its
    // own workers and only loses its place as latest.
    void UnzipStream(const std::shared_ptr<const ArchiveInput>& inputStream, const std::string& destination,
                     const UnzipCallback& callback, const SliderRef& progressBar, const TextRef& progressTxt) {
        KILN_ASSERT_MAIN_THREAD();
        if (!UnzipSteps::HasInput(inputStream, callback, kName)) return;
        auto run = std::make_shared<MultiRun>();
        try {
            UnzipSteps::PrepareDestination(destination);
            run->Begin(inputStream, destination, callback, progressBar, progressTxt, percentFormat);
            latest = run;
            totalBytes = run->totalBytes;
            unzippedBytes = 0;
            // Only for the list; the workers open their own.
            const ZipReadHandle handle = inputStream->OpenHandle();
            const int64_t count = handle.EntryCount();
            for (int64_t i = 0; i < count; ++i) {
                std::string name = handle.EntryName(i);
                // i stays the archive's own index, which the workers use on their handles. Entries
                // 0 "a.txt", 1 without a name and 2 "b.txt" queue 0 and 2.
                if (!name.empty()) run->entries.Enqueue(QueuedEntry{i, std::move(name)});
            }
        } catch (...) {
            // progress may still be null when PrepareDestination threw before Begin.
            if (run->progress) run->progress->Clear();
            Answer(callback, false, System::Format(kStreamFailed, CurrentError()));
            return;
        }
        Start(run);
    }

private:
    void Start(const std::shared_ptr<MultiRun>& run) {
        run->workers = WorkerCount(parallelUnzipCount, static_cast<int64_t>(run->entries.Count()));
        // With no workers nobody would count running down to 0, so an archive without entries is
        // completed here, as a success because nothing called Fail.
        if (run->workers == 0) {
            Complete(run);
            return;
        }
        // Counted in full before any starts, so an early finisher can't complete the run.
        run->running.store(run->workers, std::memory_order_relaxed);
        auto& pool = System::Threading::ThreadPool::Default();
        for (int i = 0; i < run->workers; ++i) {
            // A refused item still has to be counted off, or running would never reach 0. Workers
            // that did start take over the entries, but the run is reported as failed even if they
            // extract everything.
            if (!pool.QueueUserWorkItem([run] { Work(run); })) {
                run->Fail(System::Format(kDecompressFailed, UnzipSteps::kPoolClosed));
                FinishWorker(run);
            }
        }
    }
};

MultithreadUnzipper::MultithreadUnzipper() : m_Core(std::make_shared<Core>()) {}

MultithreadUnzipper::~MultithreadUnzipper() = default;

// The request is raised to at least 1, then cut to the smaller of the entry count and
// MAX_THREAD_COUNT. Where that cap allows it, 8 for 3 entries gives 3 and 0 for 5 entries gives 1.
// The cut comes last, so an empty queue gives 0 whatever was asked.
int MultithreadUnzipper::WorkerCount(int parallelUnzipCount, int64_t queuedEntries) {
    const int64_t bound = std::min<int64_t>(std::max<int64_t>(queuedEntries, 0), MAX_THREAD_COUNT);
    int64_t count = parallelUnzipCount < 1 ? 1 : parallelUnzipCount;
    if (count > bound) count = bound;
    return static_cast<int>(count);
}

int MultithreadUnzipper::ParallelUnzipCount() const { return m_Core->parallelUnzipCount; }

// Start reads the value once, so a change applies to later extractions and not to a running one.
void MultithreadUnzipper::set_ParallelUnzipCount(int value) { m_Core->parallelUnzipCount = value; }

const std::string& MultithreadUnzipper::PercentFormat() const { return m_Core->percentFormat; }

void MultithreadUnzipper::set_PercentFormat(std::string value) { m_Core->percentFormat = std::move(value); }

int64_t MultithreadUnzipper::TotalBytes() const { return m_Core->totalBytes; }

int64_t MultithreadUnzipper::UnzippedBytes() const { return m_Core->unzippedBytes; }

// Counts the workers planned, including any the pool refused. A run that failed while its entries
// were being listed gives 0.
int MultithreadUnzipper::StartedWorkerCount() const { return m_Core->latest ? m_Core->latest->workers : 0; }

// latest is set only once Begin has returned, which is why progress is read without a null check.
// A finished run stays latest until the next one begins.
MultithreadUnzipper::SliderRef MultithreadUnzipper::ProgressBar() const {
    return m_Core->latest ? m_Core->latest->progress->ProgressBar() : nullptr;
}

MultithreadUnzipper::TextRef MultithreadUnzipper::ProgressText() const {
    return m_Core->latest ? m_Core->latest->progress->ProgressText() : nullptr;
}

void MultithreadUnzipper::Unzip(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                                const UnzipCallback& callback, const SliderRef& progressBar,
                                const TextRef& progressTxt) {
    m_Core->UnzipFile(archiveFileName, destinationDirectoryName, callback, progressBar, progressTxt);
}

void MultithreadUnzipper::UnzipStreamingAssets(const std::string& archiveFileName,
                                               const std::string& destinationDirectoryName,
                                               const UnzipCallback& callback, const SliderRef& progressBar,
                                               const TextRef& progressTxt) {
    m_Core->UnzipStreamingAssets(archiveFileName, destinationDirectoryName, callback, progressBar, progressTxt);
}

} // namespace Zipping
