/*
 * Downloads single files over http or https, with a limit on how many run at once, retries and
 * resuming. EnqueueTask joins a running task, starts one or lets it wait; the Download coroutine
 * optionally asks for the size with a HEAD request, streams the body into a partial file and
 * renames it into place. Each way out gives the slot back before it ends or restarts the task,
 * because Finish and RetryOrFail may start a download that needs that slot. Task records are
 * recycled through a free list, so their fields must be copied before Free.
 */
#include "client/download/KWRFileDownloader.h"

#include "client/download/DownloadAlert.h"
#include "client/download/ResumableFileHandler.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/net/WebRequest.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

namespace Networking {

namespace fs = std::filesystem;
using KilnEngine::Networking::WebRequest;
using KilnEngine::Networking::WebRequestResult;

namespace {

constexpr long kStatusNotFound = 404;

bool IsFile(const std::string& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// An error gives 0, so a partial file that cannot be measured is treated like an empty one.
int64_t FileLength(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

void DeleteFile(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// A Content-Length value as a 64-bit count; 0 when absent or not a number.
int64_t ParseLength(const std::string& text) {
    // Eighteen digits always fit into int64_t, so the loop below cannot overflow. A sign, a blank
    // or any other character gives 0, which callers treat as an unknown size.
    if (text.empty() || text.size() > 18) return 0;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Progress callbacks take 32-bit counts, so larger ones stop at the limit: 3,000,000,000 becomes
// 2,147,483,647 instead of wrapping to a negative number.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Compares whole segments between slashes of either kind, so "x/../y" is found while "x..y" is
// not.
bool HasParentSegment(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Why a request can't be taken, or empty.
std::string Refusal(const std::string& url, const std::string& savePath) {
    // The comparison is case-sensitive, so the scheme must be in lower case.
    if (!url.starts_with("http://") && !url.starts_with("https://")) return "only http and https addresses are downloaded";
    // The length 4 keeps the NUL and the blank after it in the searched set.
    if (url.find_first_of(std::string_view("\r\n\0 ", 4)) != std::string::npos) return "the address holds a blank or a line break";
    if (savePath.empty()) return "the save path is empty";
    if (savePath.find('\0') != std::string::npos) return "the save path holds a NUL";
    if (HasParentSegment(savePath)) return "the save path holds a '..' segment";
    return {};
}

// Monotonic time, so a change of the wall clock cannot trigger or hide a stall.
double Now() {
    return System::Clock::Current().MonotonicSeconds();
}

} // namespace

// ---- DownloadTask ----

bool KWRFileDownloader::DownloadTask::IsSameUrl(const std::string& otherUrl) const {
    // The cut is the first '?' of otherUrl, or that of url when otherUrl has none, and only the
    // characters before it are compared. Thus "a/b?t=1" and "a/b?t=2" are the same, and so are
    // "a/b?t=1" and "a/b".
    size_t cut = otherUrl.find('?');
    if (cut == std::string::npos) cut = url.find('?');
    if (cut == std::string::npos) return url == otherUrl;
    return url.size() >= cut && otherUrl.size() >= cut && url.compare(0, cut, otherUrl, 0, cut) == 0;
}

// Dropping the callbacks also releases whatever they captured while the record waits for reuse.
// The timeout is left alone, as EnqueueTask sets it for each request.
void KWRFileDownloader::DownloadTask::Free() {
    url.clear();
    savePath.clear();
    callback = nullptr;
    tryTimes = 0;
    progressCallback = nullptr;
    continueAtStopPoint = false;
}

// ---- queueing ----

void KWRFileDownloader::Awake() {
    _downloadingList.clear();
}

void KWRFileDownloader::EnqueueTask(std::string url, std::string savePath, ResultCallback resultCallback,
                                    ProgressCallback progressCallback, int32_t tryTimes, bool continueAtStopPoint,
                                    bool dontWait, int32_t requestTimeout) {
    KILN_ASSERT_MAIN_THREAD();
    // A refused request is reported through its callback before this method returns, and it takes
    // neither a record nor a slot.
    if (const std::string why = Refusal(url, savePath); !why.empty()) {
        KilnEngine::Debug::LogError(System::Format(kRefusedLog, url, savePath, why));
        if (resultCallback) {
            try {
                resultCallback(url, false);
            } catch (...) {
                KilnEngine::Debug::LogException(std::current_exception());
            }
        }
        return;
    }
    // A second request for the same file only adds its callbacks; the tries, timeout and resume
    // choice of the running task stay as they are. This also holds while a task waits for an
    // answer to the storage alert, since it is still listed.
    for (const Task& running : _downloadingList) {
        if (!running->Matches(url, savePath)) continue;
        if (resultCallback) running->callback += resultCallback;
        if (progressCallback) running->progressCallback += progressCallback;
        return;
    }
    // dontWait ignores the limit, so the count can rise above MaxDownloadTask; StartNext then
    // holds back until it has fallen below it.
    const bool mustWait = !dontWait && _currentTaskCount >= MaxDownloadTask;
    Task task;
    bool queued = false;
    for (auto it = _waitingTask.begin(); it != _waitingTask.end(); ++it) {
        if (!(*it)->Matches(url, savePath)) continue;
        task = *it;
        queued = true;
        // The iterator is invalid after the erase, so the loop must end here. The task stays alive
        // through the copy taken above.
        if (!mustWait) _waitingTask.erase(it);
        break;
    }
    if (!task) {
        if (!_freeList.empty()) {
            task = _freeList.front();
            _freeList.pop_front();
        } else {
            task = std::make_shared<DownloadTask>();
        }
        task->url = std::move(url);
        task->savePath = std::move(savePath);
    }
    task->timeout = requestTimeout;
    task->callback = std::move(resultCallback);
    task->tryTimes = tryTimes;
    task->continueAtStopPoint = continueAtStopPoint;
    task->progressCallback = std::move(progressCallback);
    if (!mustWait) {
        // A waiting task that matched and must go on waiting falls through both branches and keeps
        // its place in the queue.
        StartTask(task);
    } else if (!queued) {
        _waitingTask.push_back(task);
    }
}

// The routine sets ran as its first statement, and the test below relies on StartCoroutine running
// it up to its first wait before returning. By the time this method returns, the task may already
// be finished and its record recycled.
void KWRFileDownloader::StartTask(const Task& task) {
    auto ran = std::make_shared<bool>(false);
    StartCoroutine(Download(task, ran));
    // Refused (inactive host): the routine never ran, so the task ends here.
    if (!*ran) {
        CallResult(task, false);
        Free(task);
    }
}

// Starts at most one task per call. The entry leaves the queue before it starts, because StartTask
// can run callbacks that change the queue.
void KWRFileDownloader::StartNext() {
    if (_currentTaskCount >= MaxDownloadTask || _waitingTask.empty()) return;
    Task next = _waitingTask.front();
    _waitingTask.erase(_waitingTask.begin());
    StartTask(next);
}

// After this the record may be handed to another request at any time, so callers copy the address
// and callback first.
void KWRFileDownloader::Free(const Task& task) {
    task->Free();
    _freeList.push_back(task);
}

// A task that is not listed is ignored, which lets RetryOrFail remove it and Finish do so again.
void KWRFileDownloader::RemoveDownloading(const Task& task) {
    auto it = std::find(_downloadingList.begin(), _downloadingList.end(), task);
    if (it != _downloadingList.end()) _downloadingList.erase(it);
}

// The caller's flag makes sure one run of the routine lowers the count at most once.
void KWRFileDownloader::GiveBackSlot(bool& held) {
    if (!held) return;
    held = false;
    --_currentTaskCount;
}

void KWRFileDownloader::CallResult(const Task& task, bool outcome) {
    // Copied first: the callback may queue a new request that reuses the record.
    const ResultCallback callback = task->callback;
    const std::string url = task->url;
    if (!callback) return;
    try {
        callback(url, outcome);
    } catch (...) {
        KilnEngine::Debug::LogException(std::current_exception());
    }
}

void KWRFileDownloader::CallProgress(const Task& task, int64_t present, int64_t total, double speed) {
    // The copy keeps the delegate alive even if the callback changes the task.
    const ProgressCallback callback = task->progressCallback;
    if (!callback) return;
    // Clamped before the cast, because converting a double outside the int range is undefined. A
    // negative speed becomes 0.
    const double clamped = std::clamp(speed, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max()));
    try {
        callback(task->url, Saturate(present), Saturate(total), static_cast<int32_t>(clamped));
    } catch (...) {
        KilnEngine::Debug::LogException(std::current_exception());
    }
}

void KWRFileDownloader::Finish(const Task& task, bool outcome) {
    RemoveDownloading(task);
    // The record is taken off the lists before the callback, so a request
    // the callback makes for the same file starts afresh instead of joining.
    const ResultCallback callback = task->callback;
    const std::string url = task->url;
    Free(task);
    if (callback) {
        try {
            callback(url, outcome);
        } catch (...) {
            KilnEngine::Debug::LogException(std::current_exception());
        }
    }
    // Comes after the callback, so a request made there can take the free slot first; StartNext
    // checks the limit again.
    StartNext();
}

// The caller has already lowered tryTimes. Starting with 3, failures leave 2, 1 and 0, which makes
// three attempts in all; starting with 0 gives one. A retry starts at once, without a delay.
void KWRFileDownloader::RetryOrFail(const Task& task) {
    // Needed before a retry, because Download lists the task again and would otherwise leave it
    // there twice.
    RemoveDownloading(task);
    if (task->tryTimes > 0) {
        StartTask(task);
        return;
    }
    Finish(task, false);
}

// The task stays in the downloading list without a slot until a button is chosen. Retrying costs
// no try, since tryTimes is not changed on this path.
void KWRFileDownloader::AskForStorage(const Task& task, int32_t neededMiB) {
    (void)neededMiB;
    // One choice per alert, even if the box reports twice.
    auto chosen = std::make_shared<bool>(false);
    KilnEngine::Ref<KWRFileDownloader> self(this);
    System::Action<> retry = [self, task, chosen] {
        // A choice that comes after the component is gone, or after another choice, does nothing.
        // Otherwise it would act on a record that may already serve another request.
        if (*chosen || !self) return;
        *chosen = true;
        self->RemoveDownloading(task);
        self->StartTask(task);
    };
    System::Action<> cancel = [self, task, chosen] {
        if (*chosen || !self) return;
        *chosen = true;
        self->Finish(task, false);
    };
    DownloadAlert::ShowAlert(BootDbc::GetUILang(kHintKey), BootDbc::GetUILang(kStorageNotEnoughKey),
                             BootDbc::GetUILang(kRetryKey), std::move(retry), BootDbc::GetUILang(kCancelKey),
                             std::move(cancel));
}

// ---- the download routine ----

KilnEngine::Routine KWRFileDownloader::Download(Task task, std::shared_ptr<bool> ran) {
    *ran = true;
    if (AppConst::DebugMode()) KilnEngine::Debug::Log(std::string(kStartLog) + task->url + " -> " + task->savePath);
    ++_currentTaskCount;
    // Tracks whether this run still holds the slot it has just counted.
    bool slot = true;
    const std::string partial = task->savePath + kTempSuffix;
    // Noted before anything is written, so the cleanup further down concerns only a file left by
    // an earlier attempt.
    const bool partialExisted = IsFile(partial);
    _downloadingList.push_back(task);
    int64_t partialLength = 0;
    int64_t totalLength = 0;
    bool resume = task->continueAtStopPoint && partialExisted;
    bool alreadyComplete = false;

    // The HEAD request is made only to resume or to show progress. Without it totalLength stays 0,
    // and both the storage check and the final size check are skipped.
    if (resume || task->progressCallback) {
        std::shared_ptr<WebRequest> head;
        std::string headError;
        try {
            head = WebRequest::Head(task->url);
            head->set_timeout(task->timeout > 0 ? task->timeout : kHeadTimeoutSeconds);
            head->SendWebRequest();
        } catch (...) {
            headError = System::DescribeException(std::current_exception());
        }
        while (headError.empty() && !head->isDone()) co_await KilnEngine::NextFrame{};
        const bool headOk = headError.empty() && head->result() == WebRequestResult::Success && head->error().empty();
        // The pointer is null when creating the request threw; the code is then 0 and the failure
        // is handled as one worth retrying.
        const long headCode = head ? head->responseCode() : 0;
        if (headError.empty()) headError = head->error();
        // Read before the request is disposed.
        if (headOk) totalLength = ParseLength(head->GetResponseHeader(kContentLengthHeader));
        if (head) head->Dispose();

        if (headOk) {
            if (resume) {
                // With an announced size of 1000, a partial file of 700 resumes at 700, one of
                // 1000 needs no further transfer, and one of 1200 is deleted and fetched from the
                // start.
                partialLength = FileLength(partial);
                // Without a size nothing tells whether the partial file still
                // belongs to the file; one longer than the file does not.
                if (totalLength <= 0 || partialLength > totalLength) {
                    DeleteFile(partial);
                    partialLength = 0;
                    resume = false;
                } else if (partialLength == totalLength) {
                    alreadyComplete = true;
                }
            }
            if (AppConst::SdkMode() && totalLength > 0) {
                // Rounds up, so a single byte beyond a full MiB asks for one more. The whole size
                // is used, even when part of the file is already there.
                const int64_t neededMiB = (totalLength + kBytesPerMiB - 1) / kBytesPerMiB;
                if (!Foundation::Seams::SdkFacades::Current()->IsStorageEnough(Saturate(neededMiB))) {
                    GiveBackSlot(slot);
                    // With no alert box installed the cancel action runs inside this call and
                    // recycles the task, so the routine ends without touching it again.
                    AskForStorage(task, Saturate(neededMiB));
                    co_return;
                }
            }
        } else if (headCode == kStatusNotFound) {
            // A file that does not exist on the server ends the task at once, whatever tries are
            // left, and its partial file has no further use.
            DeleteFile(partial);
            GiveBackSlot(slot);
            Finish(task, false);
            co_return;
        } else {
            GiveBackSlot(slot);
            // Any other failure costs a try but keeps the partial file, so the next attempt can
            // continue from it.
            --task->tryTimes;
            if (AppConst::DebugMode())
                KilnEngine::Debug::LogError(std::string(kFailedLog) + task->url + " -> " + task->savePath +
                                            " err:" + headError);
            RetryOrFail(task);
            co_return;
        }
    }
    // Without continueAtStopPoint each attempt starts from nothing, even when an earlier one left
    // bytes behind.
    if (partialExisted && !task->continueAtStopPoint) DeleteFile(partial);

    std::string error;
    long code = 0;
    if (!alreadyComplete) {
        std::shared_ptr<WebRequest> request;
        std::shared_ptr<ResumableFileHandler> handler;
        try {
            request = std::make_shared<WebRequest>(task->url, WebRequest::kMethodGet);
            // The handler gets the same offset as the range header below, so new bytes follow
            // those already in the file.
            handler = std::make_shared<ResumableFileHandler>(partial, resume ? partialLength : 0);
            handler->Attach(request);
            request->set_downloadHandler(handler);
            if (resume && partialLength > 0)
                request->SetRequestHeader(kRangeHeader, System::Format(kRangeFormat, partialLength, totalLength));
            request->set_timeout(task->timeout);
            request->SendWebRequest();
        } catch (...) {
            error = System::DescribeException(std::current_exception());
        }
        if (error.empty()) {
            double speed = 0.0;
            double sampleTime = 0.0;
            int64_t sampleBytes = handler->Length();
            int64_t lastBytes = handler->Length();
            double lastMove = Now();
            while (!request->isDone()) {
                const int64_t present = handler->Length();
                // Any change of length counts as movement and restarts the stall timer.
                if (present != lastBytes) {
                    lastBytes = present;
                    lastMove = Now();
                } else if (Now() - lastMove > kStallTimeoutSeconds) {
                    // The loop still waits for isDone after the abort, so the failure is handled
                    // below like any other.
                    request->Abort();
                }
                if (task->progressCallback) {
                    const double delta = KilnEngine::Time::deltaTime();
                    // A frame with no elapsed time would divide by zero. It is left out of the
                    // sample, and its bytes count in the next one.
                    if (delta != 0.0) {
                        // Gives a first estimate before a full sample exists: 2000 bytes in a
                        // frame of 0.02 seconds show as 100,000 bytes per second. Afterwards the
                        // speed changes once per sample, which keeps the display steady.
                        if (speed == 0.0) speed = static_cast<double>(present - sampleBytes) / delta;
                        sampleTime += delta;
                        if (sampleTime >= kSpeedSampleSeconds) {
                            speed = static_cast<double>(present - sampleBytes) / sampleTime;
                            sampleBytes = present;
                            sampleTime = 0.0;
                        }
                    }
                    // Without a known size there is nothing to measure against, so the callback is
                    // not called.
                    if (totalLength > 0) CallProgress(task, present, totalLength, speed);
                }
                co_await KilnEngine::NextFrame{};
            }
            code = request->responseCode();
            if (request->result() == WebRequestResult::Success && request->error().empty()) {
                const int64_t length = handler->Length();
                if (totalLength > 0 && length != totalLength) {
                    // A body that is too long cannot be continued and is deleted. One that is too
                    // short stays, so a later attempt may resume it.
                    if (length > totalLength) DeleteFile(partial);
                    error = "the body has " + std::to_string(length) + " bytes, the server announced " +
                            std::to_string(totalLength);
                }
            } else {
                error = request->error().empty() ? std::string("the request failed") : request->error();
            }
        }
        // Null when building the request threw.
        if (request) request->Dispose();
    }

    // A partial file that was already complete arrives here directly, without a GET request.
    if (error.empty()) {
        bool outcome = false;
        try {
            const fs::path target(task->savePath);
            if (target.has_parent_path()) fs::create_directories(target.parent_path());
            // One rename: the old file stays whole until the new one replaces it.
            fs::rename(partial, target);
            outcome = true;
            if (AppConst::DebugMode())
                KilnEngine::Debug::Log(std::string(kFinishLog) + task->url + " -> " + task->savePath);
        } catch (const std::exception& failure) {
            // A failed move is not retried: outcome stays false and the task finishes, with the
            // partial file left where it is unless the rename took place.
            KilnEngine::Debug::LogError(std::string(failure.what()) + "\n" +
                                        System::DescribeException(std::current_exception()));
        }
        // Given back before Finish, whose callback or StartNext may start another task.
        GiveBackSlot(slot);
        Finish(task, outcome);
        co_return;
    }

    // A 404 on the GET request removes the partial file but, unlike one on the HEAD request, still
    // goes through the retry count.
    if (IsFile(partial) && code == kStatusNotFound) DeleteFile(partial);
    GiveBackSlot(slot);
    --task->tryTimes;
    if (AppConst::DebugMode())
        KilnEngine::Debug::LogError(std::string(kFailedLog) + task->url + " -> " + task->savePath + " err:" + error);
    RetryOrFail(task);
}

} // namespace Networking
