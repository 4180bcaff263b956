/*
 * Starts a batch of downloads, watches it from three timers and ends it. Download checks its
 * arguments, builds one shared DowloadState with a context per worker, then starts the timers and
 * the threads. From there workers and main thread meet in that state: workers change the counters
 * and queues, timer callbacks read them. CheckNoSpeed cancels a stalled batch; UpdateFrame
 * publishes progress and calls Complete, which moves finished files, reports, closes and raises
 * the completion event. Handlers may close or destroy the object, so code after an event checks
 * for that or touches no member.
 */
#include "client/download/ZUZUvezeverev.h"

#include "client/download/ZUZUvezeverevState.h"
#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"

#include "foundation/seams/CatchLog.h"
#include "foundation/timing/Timer.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Format.h"
#include "kiln/base/Json.h"
#include "kiln/base/MainThread.h"
#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace Networking {

namespace {

// Repeats until stopped.
constexpr int32_t kTimerLoopForever = -1;
constexpr float kMillisPerSecond = 1000.0f;

double Now() {
    return System::Clock::Current().MonotonicSeconds();
}

// Clamps a 64-bit byte count for the report calls, which are given 32-bit values: 3,221,225,472
// bytes become 2,147,483,647 instead of wrapping to a negative number.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Measures up to the recorded end, or up to now while SwEndSeconds is still negative. The range is
// checked before the cast, because converting a double that does not fit an int32_t is undefined
// behaviour.
int32_t ElapsedMillis(const ZUZUvezeverev::DowloadState& state) {
    const double end = state.SwEndSeconds >= 0.0 ? state.SwEndSeconds : Now();
    const double millis = (end - state.SwStartSeconds) * 1000.0;
    if (millis <= 0.0) return 0;
    return millis >= static_cast<double>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                               : static_cast<int32_t>(millis);
}

} // namespace

std::string ZUZUvezeverev::DownloadResult::ToString() const {
    using System::Json::ordered_json;
    try {
        ordered_json json = ordered_json::object();
        json["OK"] = OK;
        json["Error"] = Error;
        json["DurationMillis"] = DurationMillis;
        json["FileBytes"] = FileBytes;
        json["Host"] = Host;
        json["Ip"] = Ip;
        json["Url"] = Url;
        return System::Json::SerializeValue(json, true);
    } catch (...) {
        return "DownloadResult";
    }
}

// The flag is cleared before Close so that an UpdateFrame further up the stack, which holds its
// own pointer to it, sees that the object is gone. Close then stops the timers, whose callbacks
// capture this.
ZUZUvezeverev::~ZUZUvezeverev() {
    *m_Alive = false;
    Close();
}

// Leaves m_DownloadState alone, so refusing a second Download does not disturb the batch that is
// already running.
void ZUZUvezeverev::Refuse(const std::string& error) {
    DownloadCompleted.Invoke(this, DownloadCompletedEventArgs(false, false, error, 0, 0, 0, nullptr));
}

void ZUZUvezeverev::Download(const std::vector<std::string>& webAddr,
                             const std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>>& dnsResults,
                             const std::vector<std::shared_ptr<DownloadFile>>& downloadFiles,
                             int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                             int32_t noSpeedTimeoutMillis) {
    KILN_ASSERT_MAIN_THREAD();
    if (m_DownloadState) {
        Refuse(kAnotherDownloadingError);
        return;
    }
    if (downloadFiles.empty()) {
        Refuse(kArgumentFilesError);
        return;
    }
    // One bad record refuses the whole batch before any state, timer or thread exists, so nothing
    // has to be undone.
    for (const auto& file : downloadFiles) {
        const std::string why = file ? file->Validate() : std::string("the record is null");
        if (!why.empty()) {
            Foundation::Seams::CatchLog::DoCatchLog(
                System::Format(kInvalidFileCatchLog, file ? file->DownloadPath : std::string("null"), why));
            Refuse(kArgumentFilesError);
            return;
        }
    }
    if (webAddr.empty() || std::any_of(webAddr.begin(), webAddr.end(), [](const std::string& a) { return a.empty(); })) {
        Refuse(kArgumentWebAddrError);
        return;
    }

    // The caller's values can only raise these limits: a request time-out of 3000 ms becomes 5000,
    // while 8000 stays 8000.
    requestTimeoutMillis = std::max(requestTimeoutMillis, kRequestTimeoutFloorMillis);
    readWriteTimeoutMillis = std::max(readWriteTimeoutMillis, kReadWriteTimeoutFloorMillis);
    noSpeedTimeoutMillis = std::max(noSpeedTimeoutMillis, kNoSpeedTimeoutFloorMillis);

    int64_t total = 0;
    // Bytes already in a partial file are left out, because BytesReceived counts just what this
    // batch writes. A 1000-byte file with 400 bytes on disk adds 600.
    for (const auto& file : downloadFiles) total += file->FileBytes - file->GetSeekOffset();

    auto state = std::make_shared<DowloadState>();
    state->DownloadFiles = downloadFiles;
    state->TotalBytesToReceive = total;
    state->TotalFileCountToReceive = static_cast<int32_t>(std::min<size_t>(downloadFiles.size(), INT32_MAX));
    state->SwStartSeconds = Now();
    state->Cts = std::make_shared<System::Threading::CancellationTokenSource>();
    state->RetryDelayMillis = std::max(RetryDelayMillis, 0);
    // One worker per file up to the maximum: 3 files get 3 workers, 10 files get 4.
    const int workers = static_cast<int>(std::min<size_t>(downloadFiles.size(), TASK_MAX_COUNT));

    m_DownloadProgressChangedEventArgs = std::make_shared<DownloadProgressChangedEventArgs>(total, nullptr);
    // Filled without m_TaskLocker because no worker thread has been started yet.
    state->m_DownloadQueue.assign(downloadFiles.begin(), downloadFiles.end());
    m_DownloadState = state;

    // Every worker needs its own connection to the mirror.
    const int limit = System::Net::HttpClient::ConnectionLimitPerHost();
    // The limit is raised but not lowered: 2 becomes 4, 8 stays, and zero or a negative value is
    // left as it is.
    if (limit > 0 && limit < TASK_MAX_COUNT) System::Net::HttpClient::SetConnectionLimitPerHost(TASK_MAX_COUNT);

    StartTimers(static_cast<float>(noSpeedTimeoutMillis) / kMillisPerSecond);

    // Results are matched to mirrors by index, so with 3 addresses and 2 results none is used and
    // the workers connect by name.
    const bool useDns = dnsResults.size() == webAddr.size();
    for (int i = 0; i < workers; ++i) {
        // All contexts are in place before the first thread starts. The vector holds unique_ptr,
        // so the raw pointer handed to a worker stays valid as the vector grows, and the batch
        // owns the context for as long as the worker holds the batch.
        auto context = std::make_unique<TaskContext>();
        context->WebAddr = webAddr;
        if (useDns) context->DnsResults = dnsResults;
        context->RequestTimeoutMillis = requestTimeoutMillis;
        context->ReadWriteTimeoutMillis = readWriteTimeoutMillis;
        context->Buffer.resize(BUFFER_LENGTH);
        context->Cts = state->Cts->Token();
        state->m_TaskContexts.push_back(std::move(context));
    }
    // Set to the full number before any thread runs. Counting up one by one would let a quick
    // first worker bring the counter back to 0 while others are still to be started, and 0 means
    // the batch is over.
    state->RunningWorkers = workers;
    for (int i = 0; i < workers; ++i) {
        TaskContext* context = state->m_TaskContexts[static_cast<size_t>(i)].get();
        NoteWorkerStarted();
        try {
            state->Workers.push_back(System::Threading::LongRunningTask::Run(
                [state, context](System::Threading::CancellationToken) { RunWorker(state, *context); }));
        } catch (...) {
            // No thread for this worker: the others share the queue; with none
            // at all the next tick ends the batch (its files stay unmoved).
            NoteWorkerGone();
            state->RunningWorkers.fetch_sub(1);
            KilnEngine::Debug::LogException(std::current_exception());
        }
    }
}

// Old timers are stopped first, so two sets never tick for one downloader. The callbacks capture a
// bare this, which is why Close stops them before the object goes away.
void ZUZUvezeverev::StartTimers(float noSpeedSeconds) {
    StopTimers();
    m_NetworkCheckTimer = Timing::Timer::New([this] { CheckNoSpeed(); }, noSpeedSeconds, kTimerLoopForever, false);
    m_SpeedSampleTimer = Timing::Timer::New([this] { SampleSpeed(); }, kSpeedSampleSeconds, kTimerLoopForever, false);
    m_UpdateFrameTimer = Timing::Timer::New([this] { UpdateFrame(); }, UPDATE_FRAME_INTERVAL, kTimerLoopForever, false);
    m_NetworkCheckTimer->Start();
    m_SpeedSampleTimer->Start();
    m_UpdateFrameTimer->Start();
}

void ZUZUvezeverev::StopTimers() {
    // Iterates over pointers to the members so that reset clears the members themselves and not
    // copies. A timer that is not set is skipped, so calling this twice does no harm.
    for (std::shared_ptr<Timing::Timer>* timer : {&m_NetworkCheckTimer, &m_SpeedSampleTimer, &m_UpdateFrameTimer}) {
        if (*timer) (*timer)->Stop();
        timer->reset();
    }
}

// The flag goes first, so a worker whose request is aborted finds it set and reports a
// cancellation. A request not yet published in its context is missed by the loop here, but its
// worker polls the flag and aborts it itself. Clearing the queue leaves no file to be picked up.
void ZUZUvezeverev::CancelWorkers(DowloadState& state) {
    state.m_Cancelled = true;
    if (state.Cts) state.Cts->Cancel();
    for (const auto& context : state.m_TaskContexts) context->AbortCurrentRequest();
    std::lock_guard<std::mutex> guard(state.m_TaskLocker);
    state.m_DownloadQueue.clear();
}

void ZUZUvezeverev::Close() {
    KILN_ASSERT_MAIN_THREAD();
    StopTimers();
    // The member is emptied before the batch is stopped, so IsDownloading is false from here on
    // and a second Close finds nothing to do.
    if (std::shared_ptr<DowloadState> state = std::exchange(m_DownloadState, nullptr)) {
        if (state->SwEndSeconds < 0.0) state->SwEndSeconds = Now();
        // Complete drops the source once every worker has left, so a batch that ended by itself
        // skips the cancelling.
        if (state->Cts) CancelWorkers(*state);
        {
            std::lock_guard<std::mutex> guard(state->m_TaskLocker);
            state->m_DownloadQueue.clear();
        }
        // Closed before the clear, so workers that finish an attempt later see the flag and drop
        // their result.
        state->ResultQueueOpen = false;
        state->m_DownloadResultQueue.Clear();
    }
}

void ZUZUvezeverev::SampleSpeed() {
    const std::shared_ptr<DowloadState> state = m_DownloadState;
    if (!state || !m_DownloadProgressChangedEventArgs) return;
    const int64_t received = state->BytesReceived.load();
    // The difference between two samples equals bytes per second only because the sampler runs
    // once a second; a different kSpeedSampleSeconds would need a division here.
    m_DownloadProgressChangedEventArgs->set_BytesSpeed(received - state->LastBytesReceived);
    state->LastBytesReceived = received;
}

// Compares the activity total with the one at the previous look. With looks 7 s apart and data
// stopping at second 1, the look at 7 still sees a change and the look at 14 cancels, so a stall
// lasts between one and two intervals before it is noticed.
void ZUZUvezeverev::CheckNoSpeed() {
    const std::shared_ptr<DowloadState> state = m_DownloadState;
    // Workers that have all left are done, not stalled: the next tick ends the batch.
    if (!state || state->WatchdogCancelled || state->RunningWorkers.load() == 0) return;
    // Verifying finished files is progress too, so a batch of large files
    // already on disk is not cancelled while it is being checked.
    const int64_t activity = state->BytesReceived.load() + state->BytesVerified.load();
    if (activity != state->LastNoSpeedBytesReceived) {
        state->LastNoSpeedBytesReceived = activity;
        return;
    }
    state->WatchdogCancelled = true;
    state->CancelledAtSeconds = Now();
    // The update timer keeps running, because its tick is what notices that the workers have left
    // and completes the batch.
    if (m_NetworkCheckTimer) m_NetworkCheckTimer->Stop();
    if (m_SpeedSampleTimer) m_SpeedSampleTimer->Stop();
    CancelWorkers(*state);
}

void ZUZUvezeverev::DrainResults(DowloadState& state) {
    std::vector<DownloadResult> results;
    // Takes the whole queue in one go, so logging and reporting run on a local copy while workers
    // add new results.
    if (state.m_DownloadResultQueue.TryDequeueAll(results) == 0) return;
    const KilnEngine::Ref<Manager::ReportManager> report = HttpHelper::ReportMgr();
    for (const DownloadResult& result : results) {
        if (!result.Error.empty())
            Foundation::Seams::CatchLog::DoCatchLog(kUpdateFrameError + result.Error + "," + result.Url);
        // Without a report manager the results are still logged, then dropped.
        if (report) {
            report->DoDownload(result.OK, static_cast<float>(result.DurationMillis) / kMillisPerSecond,
                               Saturate(result.FileBytes), result.Host, result.Ip, result.Url);
        }
    }
}

void ZUZUvezeverev::UpdateFrame() {
    const std::shared_ptr<DowloadState> state = m_DownloadState;
    if (!state) return;
    // Local copies of the flag, the batch and the event arguments outlive a handler that destroys
    // the downloader. The flag has to be tested before any member is read. Comparing the batch
    // pointer also catches a handler that closed this batch and started another.
    const std::shared_ptr<bool> alive = m_Alive;
    if (const auto args = m_DownloadProgressChangedEventArgs) {
        const int64_t received = state->BytesReceived.load();
        args->set_BytesReceived(received);
        args->set_ProgressPercentage(DownloadPercentage(received, state->TotalBytesToReceive));
        DownloadProgressChanged.Invoke(this, *args);
    }
    // A handler may have closed or destroyed the downloader.
    if (!*alive || m_DownloadState != state) return;
    DrainResults(*state);

    // True once the counter is down to 0, that is, when no worker is running any more.
    const bool workersLeft = state->RunningWorkers.load() == 0;
    // The wait grows with the number of workers: with 4 contexts a cancelled batch is ended after
    // 60 s even if a thread has not come back.
    const bool graceOver =
        state->WatchdogCancelled &&
        Now() - state->CancelledAtSeconds > kCancelGraceSeconds * static_cast<double>(state->m_TaskContexts.size());
    if (workersLeft || graceOver) Complete(state);
}

void ZUZUvezeverev::Complete(const std::shared_ptr<DowloadState>& state) {
    // Every worker has left: nobody is left to cancel. (A cancelled batch
    // whose grace ran out keeps it, so Close still stops the stragglers.)
    if (state->RunningWorkers.load() == 0) state->Cts.reset();
    const bool cancelled = state->WatchdogCancelled;
    bool ok = false;
    std::string error;
    // Cancellation by the watchdog takes precedence: nothing is moved, even if the last file was
    // finished in the meantime.
    if (cancelled) {
        error = System::Format(kNoSpeedError, state->BytesReceived.load());
    } else {
        std::string verifyError;
        {
            // After the grace period stragglers may still be running, so the text is copied under
            // the lock that workers write it under.
            std::lock_guard<std::mutex> guard(state->m_TaskLocker);
            verifyError = state->VerifyError;
        }
        const int32_t finished = state->FileCountReceived.load();
        if (!verifyError.empty()) {
            // Nothing moves when any file failed its check: the batch stays all or nothing.
            error = std::move(verifyError);
        } else if (finished != state->TotalFileCountToReceive) {
            // Only files the workers finished and verified are ever moved.
            error = System::Format(kNotFinishedError, finished, state->TotalFileCountToReceive);
        } else {
            ok = true;
            // A record listed twice was moved with its first copy.
            std::set<std::pair<std::string, std::string>> moved;
            for (const auto& file : state->DownloadFiles) {
                // Both paths must match to count as the same file. Moving the second copy would
                // look for a partial file that the first move has already taken away.
                if (moved.contains({file->TempFilePath, file->FilePath})) continue;
                if (!file->Move(error)) {
                    ok = false;
                    break;
                }
                moved.emplace(file->TempFilePath, file->FilePath);
            }
            if (ok) error.clear();
        }
    }
    // Fixed before ElapsedMillis reads it; Close sees a value that is not negative and keeps it.
    state->SwEndSeconds = Now();
    const int64_t received = state->BytesReceived.load();
    const int64_t total = state->TotalBytesToReceive;
    const int32_t millis = ElapsedMillis(*state);
    if (const KilnEngine::Ref<Manager::ReportManager> report = HttpHelper::ReportMgr()) {
        report->DoHotUpdateDownload(Saturate(total), state->TotalFileCountToReceive, Saturate(received),
                                    static_cast<float>(millis) / kMillisPerSecond);
    }
    // Closing before the event lets the handler call Download at once without being refused. The
    // event comes last because the handler may destroy the object, and only local values are
    // passed to it.
    Close();
    DownloadCompleted.Invoke(this, DownloadCompletedEventArgs(cancelled, ok, error, received, total, millis, nullptr));
}

} // namespace Networking
