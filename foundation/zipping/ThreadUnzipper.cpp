/*
 * Extracts an archive on one pool thread and reports back through the main-thread queue. A file is
 * opened directly and a streaming asset is fetched into memory; both then meet in
 * Core::UnzipStream, which prepares the destination, fills a ThreadRun and queues Work. The worker
 * extracts entry by entry, posts progress, and queues the completion last, so the result fields
 * need no lock. The queued steps share ownership of the run, and the properties read whichever run
 * started latest.
 */
#include "foundation/zipping/ThreadUnzipper.h"

#include "foundation/helper/Util.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/seams/ArchiveFetch.h"
#include "foundation/zipping/ExtractTarget.h"
#include "foundation/zipping/UnzipProgress.h"
#include "foundation/zipping/UnzipSteps.h"

#include "kiln/base/Format.h"
#include "kiln/base/MainThread.h"
#include "kiln/base/ThreadPool.h"

#include <atomic>
#include <utility>
#include <vector>

namespace Zipping {

namespace {

using UnzipSteps::Answer;
using UnzipSteps::CurrentError;

constexpr const char* kName = "ThreadUnzipper";
// {0} takes the error text. The three formats tell apart a destination that could not be prepared,
// a failure on or before reaching the worker, and an asset URL that could not be built.
constexpr const char* kStreamFailed = "ThreadUnzipper.Unzip Stream, Catch Exception:{0}";
constexpr const char* kThreadFailed = "ThreadUnzipper.Unzip Thread, Catch Exception:{0}";
constexpr const char* kStreamingAssetsFailed = "ThreadUnzipper.UnzipStreamingAssets, Catch Exception:{0}";

// One extraction, shared by the starting step, the worker and the completion.
struct ThreadRun : UnzipSteps::Job {
    // Atomic because the worker adds to it while the main thread reads it through UnzippedBytes;
    // relaxed order is enough, as no other data depends on its value.
    std::atomic<int64_t> unzippedBytes{0};
    // Written by the worker only; read by the completion, which the worker queues last.
    bool result = true;
    // Stays empty after a clean run. If the pool refuses the work, the starting step fills this
    // and `result` instead, as no worker exists then.
    std::optional<std::string> message;
};

// The lambda holds the run, so it lives until Finish has been called even if the unzipper is gone.
void Complete(const std::shared_ptr<ThreadRun>& run) {
    DelegateManager::Add([run] { run->Finish(run->result, run->message); });
}

// Has no error return: whatever throws in here leaves the loop at that entry and is turned into
// the run's message by Work.
void ExtractAll(ThreadRun& run) {
    ZipReadHandle handle = run.input->OpenHandle();
    std::vector<uint8_t> buffer(ThreadUnzipper::CopyBufferSize);
    const int64_t count = handle.EntryCount();
    for (int64_t i = 0; i < count; ++i) {
        const std::string name = handle.EntryName(i);
        if (name.empty()) continue;
        const std::string target = ExtractTarget::Resolve(run.destination, name);
        if (ExtractTarget::IsFolderEntry(name)) {
            ExtractTarget::EnsureFolder(target);
            continue;
        }
        // The archive may hold a file without an entry for its folder, or list the folder later.
        ExtractTarget::EnsureFolder(ExtractTarget::ParentOf(target));
        const int64_t written = handle.ExtractEntry(i, target, buffer, nullptr);
        // fetch_add returns the count from before the addition, so `written` is added once more to
        // include this entry.
        const int64_t done = run.unzippedBytes.fetch_add(written, std::memory_order_relaxed) + written;
        // Posted once per finished file entry. Bytes written are set against the archive's own
        // length, so the cap in Fraction matters: with a 1000-byte archive, entries of 800 and 700
        // bytes give 0.8 and then 1, not 1.5.
        UnzipProgress::Post(run.progress, UnzipProgress::Fraction(done, run.totalBytes));
    }
}

// Everything is caught here so that no exception escapes into the pool and the completion is
// queued on both paths.
void Work(const std::shared_ptr<ThreadRun>& run) {
    try {
        ExtractAll(*run);
    } catch (...) {
        run->result = false;
        run->message = System::Format(kThreadFailed, CurrentError());
    }
    Complete(run);
}

} // namespace

// Shared ownership lets a pending fetch keep Core alive after its ThreadUnzipper is gone. The pool
// worker holds only its ThreadRun.
class ThreadUnzipper::Core : public std::enable_shared_from_this<Core> {
public:
    std::string percentFormat = UnzipProgress::DefaultPercentFormat;
    // The latest extraction (main thread).
    std::shared_ptr<ThreadRun> latest;

    void UnzipFile(const std::string& archiveFileName, const std::string& destination, const UnzipCallback& callback,
                   const SliderRef& progressBar, const TextRef& progressTxt) {
        auto input = UnzipSteps::OpenArchiveFile(archiveFileName, callback, kName);
        // Without an input the callback has already been answered by OpenArchiveFile, so nothing
        // more may be reported here.
        if (input) UnzipStream(input, destination, callback, progressBar, progressTxt);
    }

    void UnzipStreamingAssets(const std::string& archiveFileName, const std::string& destination,
                              const UnzipCallback& callback, const SliderRef& progressBar,
                              const TextRef& progressTxt) {
        std::string url;
        try {
            url = Helper::Util::GetStreamingAssetsURL(archiveFileName);
        } catch (...) {
            Answer(callback, false, System::Format(kStreamingAssetsFailed, CurrentError()));
            return;
        }
        auto self = shared_from_this();
        Foundation::Seams::ArchiveFetch::Current()->Get(
            url, UnzipSteps::FetchOptions(),
            [self, url, destination, callback, progressBar, progressTxt](std::string error,
                                                                         std::vector<uint8_t> bytes) {
                if (!error.empty()) {
                    Answer(callback, false, std::move(error));
                    return;
                }
                // UnzipStream asserts the main thread, so the fetch has to deliver its answer
                // there.
                self->UnzipStream(ArchiveInput::FromBytes(std::move(bytes), url), destination, callback, progressBar,
                                  progressTxt);
            });
    }

    void UnzipStream(const std::shared_ptr<const ArchiveInput>& inputStream, const std::string& destination,
                     const UnzipCallback& callback, const SliderRef& progressBar, const TextRef& progressTxt) {
        KILN_ASSERT_MAIN_THREAD();
        if (!UnzipSteps::HasInput(inputStream, callback, kName)) return;
        try {
            UnzipSteps::PrepareDestination(destination);
        } catch (...) {
            Answer(callback, false, System::Format(kStreamFailed, CurrentError()));
            return;
        }
        auto run = std::make_shared<ThreadRun>();
        // Begin must come before queueing, because the worker reads the input, destination, total
        // and progress from the run at once.
        run->Begin(inputStream, destination, callback, progressBar, progressTxt, percentFormat);
        latest = run;
        // A refused item will never reach Work, so the run, already begun, is finished from here
        // by the same queued route.
        if (!System::Threading::ThreadPool::Default().QueueUserWorkItem([run] { Work(run); })) {
            run->result = false;
            run->message = System::Format(kThreadFailed, UnzipSteps::kPoolClosed);
            Complete(run);
        }
    }
};

ThreadUnzipper::ThreadUnzipper() : m_Core(std::make_shared<Core>()) {}

// Does not wait for a running extraction; the callback still comes.
ThreadUnzipper::~ThreadUnzipper() = default;

const std::string& ThreadUnzipper::PercentFormat() const { return m_Core->percentFormat; }

void ThreadUnzipper::set_PercentFormat(std::string value) { m_Core->percentFormat = std::move(value); }

// The run is kept after it finishes, so the totals stay readable until the next start; 0 before
// the first one.
int64_t ThreadUnzipper::TotalBytes() const { return m_Core->latest ? m_Core->latest->totalBytes : 0; }

int64_t ThreadUnzipper::UnzippedBytes() const {
    return m_Core->latest ? m_Core->latest->unzippedBytes.load(std::memory_order_relaxed) : 0;
}

ThreadUnzipper::SliderRef ThreadUnzipper::ProgressBar() const {
    return m_Core->latest ? m_Core->latest->progress->ProgressBar() : nullptr;
}

ThreadUnzipper::TextRef ThreadUnzipper::ProgressText() const {
    return m_Core->latest ? m_Core->latest->progress->ProgressText() : nullptr;
}

void ThreadUnzipper::Unzip(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                           const UnzipCallback& callback, const SliderRef& progressBar, const TextRef& progressTxt) {
    m_Core->UnzipFile(archiveFileName, destinationDirectoryName, callback, progressBar, progressTxt);
}

void ThreadUnzipper::UnzipStreamingAssets(const std::string& archiveFileName,
                                          const std::string& destinationDirectoryName, const UnzipCallback& callback,
                                          const SliderRef& progressBar, const TextRef& progressTxt) {
    m_Core->UnzipStreamingAssets(archiveFileName, destinationDirectoryName, callback, progressBar, progressTxt);
}

} // namespace Zipping
