#include "foundation/zipping/ThreadUnzipper.h"

#include "foundation/helper/Util.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/ArchiveFetch.h"
#include "foundation/zipping/ArchivePaths.h"
#include "foundation/zipping/ExtractTarget.h"
#include "foundation/zipping/UnzipProgress.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/MainThread.h"
#include "kiln/base/ThreadPool.h"

#include <atomic>
#include <utility>
#include <vector>

namespace Zipping {

namespace {

constexpr const char* kArchiveMissing = "ThreadUnzipper.Unzip Archive File, Archive File Not Exist:";
constexpr const char* kArchiveOpenFailed = "ThreadUnzipper.Unzip Archive File, Catch Exception:{0}, Archive File:{1}";
constexpr const char* kInputIsNull = "ThreadUnzipper.Unzip Stream, Input Is Null";
constexpr const char* kStreamFailed = "ThreadUnzipper.Unzip Stream, Catch Exception:{0}";
constexpr const char* kThreadFailed = "ThreadUnzipper.Unzip Thread, Catch Exception:{0}";
constexpr const char* kStreamingAssetsFailed = "ThreadUnzipper.UnzipStreamingAssets, Catch Exception:{0}";
constexpr const char* kPoolClosed = "System.InvalidOperationException: the thread pool is shutting down";

std::string CurrentError() { return System::DescribeException(std::current_exception()); }

void Answer(const UnzipCallback& callback, bool success, std::optional<std::string> message) {
    if (callback) callback.Invoke(success, std::move(message));
}

// One extraction, shared by the starting step, the worker and the completion.
struct ThreadRun {
    std::shared_ptr<const ArchiveInput> input;
    std::string destination;
    UnzipCallback callback;
    std::shared_ptr<UnzipProgress> progress;
    int64_t totalBytes = 0;
    std::atomic<int64_t> unzippedBytes{0};
    // Written by the worker only; read by the completion, which the worker queues last.
    bool result = true;
    std::optional<std::string> message;
};

void Complete(const std::shared_ptr<ThreadRun>& run) {
    DelegateManager::Add([run] {
        run->progress->Clear();
        run->input.reset();
        Answer(run->callback, run->result, run->message);
    });
}

void ExtractAll(ThreadRun& run) {
    ZipReadHandle handle = run.input->OpenHandle();
    std::vector<uint8_t> buffer(ThreadUnzipper::CopyBufferSize);
    const int64_t count = handle.EntryCount();
    for (int64_t i = 0; i < count; ++i) {
        const std::string name = handle.EntryName(i);
        if (name.empty()) continue;
        if (ExtractTarget::IsFolderEntry(name)) {
            ExtractTarget::EnsureFolder(ExtractTarget::Resolve(run.destination, name));
            continue;
        }
        const std::string target = ExtractTarget::ResolveFile(run.destination, name);
        ExtractTarget::EnsureFolder(ExtractTarget::ParentOf(target));
        const int64_t written = handle.ExtractEntry(i, target, buffer, nullptr);
        const int64_t done = run.unzippedBytes.fetch_add(written, std::memory_order_relaxed) + written;
        UnzipProgress::Post(run.progress, UnzipProgress::Fraction(done, run.totalBytes));
    }
}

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

class ThreadUnzipper::Core : public std::enable_shared_from_this<Core> {
public:
    std::string percentFormat = UnzipProgress::DefaultPercentFormat;
    // The latest extraction (main thread).
    std::shared_ptr<ThreadRun> latest;

    void UnzipFile(const std::string& archiveFileName, const std::string& destination, const UnzipCallback& callback,
                   const SliderRef& progressBar, const TextRef& progressTxt) {
        if (archiveFileName.empty() || !ArchivePaths::IsFile(archiveFileName)) {
            Answer(callback, false, kArchiveMissing + archiveFileName);
            return;
        }
        std::shared_ptr<const ArchiveInput> input;
        try {
            input = ArchiveInput::OpenFile(archiveFileName);
        } catch (...) {
            Answer(callback, false, System::Format(kArchiveOpenFailed, CurrentError(), archiveFileName));
            return;
        }
        UnzipStream(input, destination, callback, progressBar, progressTxt);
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
        const Foundation::Seams::ArchiveFetchOptions options{FetchRequestTimeoutMillis, FetchReadWriteTimeoutMillis,
                                                             FetchAttempts, 0};
        auto self = shared_from_this();
        Foundation::Seams::ArchiveFetch::Current()->Get(
            url, options,
            [self, url, destination, callback, progressBar, progressTxt](std::string error,
                                                                         std::vector<uint8_t> bytes) {
                if (!error.empty()) {
                    Answer(callback, false, std::move(error));
                    return;
                }
                self->UnzipStream(ArchiveInput::FromBytes(std::move(bytes), url), destination, callback, progressBar,
                                  progressTxt);
            });
    }

    void UnzipStream(const std::shared_ptr<const ArchiveInput>& inputStream, const std::string& destination,
                     const UnzipCallback& callback, const SliderRef& progressBar, const TextRef& progressTxt) {
        KILN_ASSERT_MAIN_THREAD();
        if (!inputStream || inputStream->Length() == 0) {
            Answer(callback, false, kInputIsNull);
            return;
        }
        try {
            if (destination.empty()) throw System::ArgumentException("the destination folder name is empty");
            ExtractTarget::EnsureFolder(destination);
        } catch (...) {
            Answer(callback, false, System::Format(kStreamFailed, CurrentError()));
            return;
        }
        auto run = std::make_shared<ThreadRun>();
        run->input = inputStream;
        run->destination = destination;
        run->callback = callback;
        run->progress = std::make_shared<UnzipProgress>(progressBar, progressTxt, percentFormat);
        run->totalBytes = inputStream->Length();
        latest = run;
        // The queue's component must exist for the completion to be drained.
        ManagerBuilder::Get<DelegateManager>();
        if (!System::Threading::ThreadPool::Default().QueueUserWorkItem([run] { Work(run); })) {
            run->result = false;
            run->message = System::Format(kThreadFailed, kPoolClosed);
            Complete(run);
        }
    }
};

ThreadUnzipper::ThreadUnzipper() : m_Core(std::make_shared<Core>()) {}

ThreadUnzipper::~ThreadUnzipper() = default;

const std::string& ThreadUnzipper::PercentFormat() const { return m_Core->percentFormat; }

void ThreadUnzipper::set_PercentFormat(std::string value) { m_Core->percentFormat = std::move(value); }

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
