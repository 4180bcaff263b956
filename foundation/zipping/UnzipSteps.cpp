/*
 * Checks the input of an extraction, keeps its shared record and reports its outcome through the
 * caller's callback. The input checks answer a failed callback themselves and return null or
 * false, so a caller that gets either must stop without answering again. RequireDestination and
 * PrepareDestination throw instead. Job::Begin fills the record before Finish may use it, and
 * Finish answers last.
 */
#include "foundation/zipping/UnzipSteps.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/zipping/ArchivePaths.h"
#include "foundation/zipping/ExtractTarget.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"

#include <exception>
#include <utility>

namespace Zipping::UnzipSteps {

namespace {

constexpr const char* kArchiveMissing = ".Unzip Archive File, Archive File Not Exist:";
// {0} takes the exception text and {1} the archive name; the unzipper's name is put in front
// before formatting.
constexpr const char* kArchiveOpenFailed = ".Unzip Archive File, Catch Exception:{0}, Archive File:{1}";
constexpr const char* kInputIsNull = ".Unzip Stream, Input Is Null";

} // namespace

void Answer(const UnzipCallback& callback, bool success, std::optional<std::string> message) {
    if (callback) callback.Invoke(success, std::move(message));
}

// Needs an active catch block, since std::current_exception is null outside one.
std::string CurrentError() { return System::DescribeException(std::current_exception()); }

std::shared_ptr<const ArchiveInput> OpenArchiveFile(const std::string& archiveFileName,
                                                    const UnzipCallback& callback, std::string_view unzipper) {
    if (archiveFileName.empty() || !ArchivePaths::IsFile(archiveFileName)) {
        Answer(callback, false, std::string(unzipper) + kArchiveMissing + archiveFileName);
        return nullptr;
    }
    try {
        return ArchiveInput::OpenFile(archiveFileName);
    } catch (...) {
        Answer(callback, false,
               System::Format(std::string(unzipper) + kArchiveOpenFailed, CurrentError(), archiveFileName));
        return nullptr;
    }
}

bool HasInput(const std::shared_ptr<const ArchiveInput>& input, const UnzipCallback& callback,
              std::string_view unzipper) {
    // A null input and one of zero length get the same answer.
    if (input && input->Length() != 0) return true;
    Answer(callback, false, std::string(unzipper) + kInputIsNull);
    return false;
}

void RequireDestination(const std::string& destination) {
    if (destination.empty()) throw System::ArgumentException("the destination folder name is empty");
}

void PrepareDestination(const std::string& destination) {
    RequireDestination(destination);
    ExtractTarget::EnsureFolder(destination);
}

Foundation::Seams::ArchiveFetchOptions FetchOptions() {
    return {BackgroundUnzipper::FetchRequestTimeoutMillis, BackgroundUnzipper::FetchReadWriteTimeoutMillis,
            BackgroundUnzipper::FetchAttempts, 0};
}

void Job::Begin(const std::shared_ptr<const ArchiveInput>& archive, const std::string& destinationFolder,
                const UnzipCallback& completion, const BackgroundUnzipper::SliderRef& progressBar,
                const BackgroundUnzipper::TextRef& progressTxt, const std::string& percentFormat) {
    input = archive;
    destination = destinationFolder;
    callback = completion;
    progress = std::make_shared<UnzipProgress>(progressBar, progressTxt, percentFormat);
    // Dereferences the archive, so a null one must have been turned away before Begin.
    totalBytes = archive->Length();
    ManagerBuilder::Get<DelegateManager>();
}

void Job::Finish(bool success, std::optional<std::string> message) {
    progress->Clear();
    // Drops this job's share of the archive before the callback runs, so the job no longer holds
    // it while the caller reacts.
    input.reset();
    Answer(callback, success, std::move(message));
}

} // namespace Zipping::UnzipSteps
