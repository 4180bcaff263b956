#pragma once
// The steps ThreadUnzipper and MultithreadUnzipper take alike: the checks on
// the calling thread before any worker starts, the record of one extraction
// and its completion on the main thread. Failure texts begin with the
// calling unzipper's name (`unzipper`, "ThreadUnzipper" or
// "MultithreadUnzipper").

#include "foundation/seams/ArchiveFetch.h"
#include "foundation/zipping/ArchiveInput.h"
#include "foundation/zipping/BackgroundUnzipper.h"
#include "foundation/zipping/UnzipCallback.h"
#include "foundation/zipping/UnzipProgress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zipping::UnzipSteps {

// A worker the thread pool refused.
constexpr const char* kPoolClosed = "System.InvalidOperationException: the thread pool is shutting down";

// Calls the callback when one is set.
void Answer(const UnzipCallback& callback, bool success, std::optional<std::string> message);
// The exception being handled, as the failure texts show it.
std::string CurrentError();

// The archive file to extract; null once the callback heard why not (no
// name, not a regular file, unreadable).
std::shared_ptr<const ArchiveInput> OpenArchiveFile(const std::string& archiveFileName,
                                                    const UnzipCallback& callback, std::string_view unzipper);
// False once the callback heard that there is nothing to read.
bool HasInput(const std::shared_ptr<const ArchiveInput>& input, const UnzipCallback& callback,
              std::string_view unzipper);
// System::ArgumentException for an empty name: without one, files would land at the root.
void RequireDestination(const std::string& destination);
// RequireDestination, then the folder made (IOException when it can't be).
void PrepareDestination(const std::string& destination);

Foundation::Seams::ArchiveFetchOptions FetchOptions();

// One extraction as it starts: fixed before any worker runs, so workers read
// it freely.
struct Job {
    std::shared_ptr<const ArchiveInput> input;
    std::string destination;
    UnzipCallback callback;
    std::shared_ptr<UnzipProgress> progress;
    int64_t totalBytes = 0;

    // Main thread. Also makes the main-thread queue's component, which must
    // exist for the completion to be drained.
    void Begin(const std::shared_ptr<const ArchiveInput>& archive, const std::string& destinationFolder,
               const UnzipCallback& completion, const BackgroundUnzipper::SliderRef& progressBar,
               const BackgroundUnzipper::TextRef& progressTxt, const std::string& percentFormat);
    // Main thread, after the workers: the widgets forgotten, the archive let
    // go, then the caller answered.
    void Finish(bool success, std::optional<std::string> message);
};

} // namespace Zipping::UnzipSteps
