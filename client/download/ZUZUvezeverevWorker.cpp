// The worker side of ZUZUvezeverev: the loop over the shared queue and one
// attempt at one file. Runs on the batch's worker threads; it reaches the
// main thread only through the batch's atomics and queues.

#include "client/download/PartialFileHasher.h"
#include "client/download/PartialFileLease.h"
#include "client/download/PartialFileSink.h"
#include "client/download/ZUZUvezeverevState.h"
#include "client/networking/HttpHelper.h"

#include "foundation/helper/Util.h"
#include "kiln/base/net/HttpRequestHandle.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Networking {

namespace {

namespace fs = std::filesystem;

// How often a waiting worker hashes what has arrived and looks at the cancel flag.
constexpr std::chrono::milliseconds kWaitSlice{20};
// Pause before a worker looks again at a file another worker is writing.
constexpr std::chrono::milliseconds kLeaseRetry{20};
constexpr mode_t kPartialFileMode = 0644;
constexpr int kStatusOk = 200;
constexpr int kStatusPartialContent = 206;
constexpr int kStatusRangeNotSatisfiable = 416;

std::atomic<int> s_LiveWorkers{0};

// Decides what RunWorker does with the file: Succeeded is counted, Rejected is recorded as the
// batch's verification error, and Failed and Busy go back into the queue unless the batch is
// cancelled.
enum class Outcome {
    Succeeded,
    Failed,
    // The file was downloaded but its digest is wrong: not tried again.
    Rejected,
    // Another worker holds the partial file; try later, not a failure.
    Busy,
};

// Aborts a request still in flight and waits for it to end, so the body
// receiver never writes into a file that was closed (or whose descriptor
// number was reused).
class RequestGuard {
public:
    RequestGuard() = default;
    // In Attempt the guard is declared after the file handle and the exchange, so on a return or
    // an exception it is destroyed first and the descriptor is closed only after the request has
    // ended.
    ~RequestGuard() { Finish(); }
    RequestGuard(const RequestGuard&) = delete;
    RequestGuard& operator=(const RequestGuard&) = delete;

    void Hold(std::shared_ptr<System::Net::HttpRequestHandle> request) { m_Request = std::move(request); }
    // Blocks until the request reports its end, however long that takes. The pointer is then
    // dropped, so the destructor does nothing after an explicit call.
    void Finish() {
        if (!m_Request) return;
        m_Request->Abort();
        while (!m_Request->Wait(kWaitSlice)) {
        }
        m_Request.reset();
    }

private:
    std::shared_ptr<System::Net::HttpRequestHandle> m_Request;
};

// Owns the descriptor and closes it once. A negative value from a failed open is kept for the
// caller to test and is never closed.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_Fd(fd) {}
    ~FileHandle() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const noexcept { return m_Fd; }

private:
    int m_Fd;
};

// Reads errno, so it has to be called straight after the system call that failed.
std::string Errno(const char* what, const std::string& path) {
    return std::string(what) + " '" + path + "': " + std::strerror(errno);
}

// The size on disk, not a remembered offset, decides where an attempt resumes.
int64_t LengthOf(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw System::IOException(Errno("cannot read the length of", path));
    return static_cast<int64_t>(info.st_size);
}

void Truncate(int fd, const std::string& path) {
    if (::ftruncate(fd, 0) != 0) throw System::IOException(Errno("cannot empty", path));
}

// Folds ASCII letters only and does not depend on the locale, which is enough for hex digests:
// "AB12" equals "ab12".
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// "bytes first-last/total": whether the part starts at `first` and, when
// the total is given, belongs to a file of `fileBytes`. A missing header is
// taken as agreeing (the length check follows anyway).
bool ContentRangeAgrees(const std::string& header, int64_t first, int64_t fileBytes) {
    // For first 500 and fileBytes 1000, "bytes 500-999/1000" agrees: the digits before the dash
    // give 500 and those after the slash give 1000. "bytes 400-999/1000" fails on the start and
    // "bytes 500-999/1200" on the total. The last position is not compared.
    if (header.empty()) return true;
    std::string_view text(header);
    constexpr std::string_view kUnit = "bytes ";
    if (text.substr(0, kUnit.size()) != kUnit) return false;
    text.remove_prefix(kUnit.size());
    const size_t dash = text.find('-');
    const size_t slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash) return false;
    int64_t start = 0;
    for (char c : text.substr(0, dash)) {
        // The bound is tested before multiplying: at or below (max - 9) / 10, the value times ten
        // plus any digit still fits an int64_t.
        if (c < '0' || c > '9' || start > (std::numeric_limits<int64_t>::max() - 9) / 10) return false;
        start = start * 10 + (c - '0');
    }
    // With nothing before the dash the loop leaves start at 0, which would pass for a real 0
    // without the first test.
    if (dash == 0 || start != first) return false;
    const std::string_view total = text.substr(slash + 1);
    // A star means the server does not state the total, so the matching start alone is accepted.
    if (total == "*") return true;
    int64_t size = 0;
    for (char c : total) {
        if (c < '0' || c > '9' || size > (std::numeric_limits<int64_t>::max() - 9) / 10) return false;
        size = size * 10 + (c - '0');
    }
    return !total.empty() && size == fileBytes;
}

// The body length a response announced; 0 when it did not.
int64_t AnnouncedLength(const System::Net::HttpResponse& response) {
    const std::string text = response.GetHeader("Content-Length");
    // Eighteen digits always fit an int64_t, so the loop needs no overflow test. Longer or
    // non-numeric text counts as not announced.
    if (text.empty() || text.size() > 18) return 0;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// What one request gathered; shared by the worker and the HTTP callbacks.
struct Exchange {
    // The body callback feeds the sink and the other callback stores the response. The worker
    // polls the sink's written length while data arrives, but reads the response only after the
    // request has ended.
    explicit Exchange(int fd, int64_t start, int64_t fileBytes, const std::atomic<bool>& cancelled,
                      std::atomic<int64_t>& received)
        : sink(fd, start, fileBytes, cancelled, received) {}
    PartialFileSink sink;
    System::Net::HttpResponse response;
};

} // namespace

int ZUZUvezeverev::LiveWorkerCount() {
    return s_LiveWorkers.load();
}

namespace {

// Holds references only and is meant for a single call; RunWorker keeps the batch, the context and
// the file alive meanwhile.
struct AttemptInput {
    ZUZUvezeverev::DowloadState& state;
    ZUZUvezeverev::TaskContext& context;
    DownloadFile& file;
};

// The attempt proper; fills result.Error and returns the outcome. Never throws.
Outcome Attempt(const AttemptInput& in, ZUZUvezeverev::DownloadResult& result, const std::string& requestUrl,
                const std::string& dnsHost) {
    ZUZUvezeverev::DowloadState& state = in.state;
    ZUZUvezeverev::TaskContext& context = in.context;
    DownloadFile& file = in.file;
    const std::atomic<bool>& cancelled = state.m_Cancelled;

    // Held for the whole attempt, hashing included, and declared outside the try block so that it
    // is released after the descriptor is closed. If a path is listed twice, the second worker
    // gets Busy until the first is done, then finds a full-length file and only verifies it.
    PartialFileLease lease(file.TempFilePath);
    if (!lease.Acquired()) return Outcome::Busy;

    try {
        const fs::path partial(file.TempFilePath);
        if (partial.has_parent_path()) fs::create_directories(partial.parent_path());
        // Opened without O_TRUNC, so bytes from an earlier attempt survive and can be resumed.
        // Read access is needed as well, because the hasher reads through the same descriptor.
        FileHandle fd(::open(file.TempFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPartialFileMode));
        if (fd.get() < 0) throw System::IOException(Errno("cannot open the partial file", file.TempFilePath));

        int64_t length = LengthOf(fd.get(), file.TempFilePath);
        // A file longer than expected cannot be a beginning of the right one. For 1000 expected
        // bytes, 1200 on disk restart from 0, 400 resume at 400, and exactly 1000 skip the request
        // and go straight to the digest check.
        if (length > file.FileBytes) {
            Truncate(fd.get(), file.TempFilePath);
            length = 0;
        }
        file.SeekOffset = length;
        // Without a digest in the record, a file of the right length succeeds unchecked.
        const bool verify = !file.Md5.empty();
        PartialFileHasher hasher;
        std::string hashError;

        if (length < file.FileBytes) {
            if (cancelled.load()) {
                result.Error = ZUZUvezeverev::kCancelledError;
                return Outcome::Failed;
            }
            System::Net::HttpRequestOptions options;
            options.url = requestUrl;
            options.responseTimeoutMs = context.RequestTimeoutMillis;
            options.readWriteTimeoutMs = context.ReadWriteTimeoutMillis;
            // An empty file is asked for without a range, so a plain 200 is the normal answer then
            // and is an error only for a resumed request.
            if (length >= 1) options.rangeFrom = length;
            // Set only when the URL carries a resolved address, so that the server still learns
            // which host is meant.
            if (!dnsHost.empty()) options.hostHeader = dnsHost;

            // Each callback holds its own reference, so the exchange exists for as long as the
            // request may call back.
            auto exchange = std::make_shared<Exchange>(fd.get(), length, file.FileBytes, cancelled, state.BytesReceived);
            std::shared_ptr<System::Net::HttpRequestHandle> request = System::Net::HttpClient::Send(
                std::move(options),
                [exchange](System::Net::HttpResponse response) { exchange->response = std::move(response); },
                [exchange](std::span<const uint8_t> chunk) { return exchange->sink.Receive(chunk); });
            RequestGuard guard;
            guard.Hold(request);
            // Published so that the main thread can abort the request. A cancel that came just
            // before this finds no request here; the loop below covers it by polling the flag.
            context.SetCurrentRequest(request);
            while (!request->Wait(kWaitSlice)) {
                if (cancelled.load()) {
                    // Aborting does not end the wait: the loop goes on until the request has
                    // really ended, since a chunk may still be on its way into the file.
                    request->Abort();
                    continue;
                }
                // Hash what is already written while the rest streams in.
                if (verify && hashError.empty())
                    hasher.HashUpTo(fd.get(), exchange->sink.WrittenLength(), context.Buffer, cancelled,
                                    &state.BytesVerified, hashError);
            }
            // Withdrawn first, so a later cancel finds no finished request. The guard has its own
            // reference and still waits for the end.
            context.SetCurrentRequest(nullptr);
            guard.Finish();

            const System::Net::HttpResponse& response = exchange->response;
            PartialFileSink& sink = exchange->sink;
            file.SeekOffset = sink.WrittenLength();
            if (cancelled.load()) {
                // Stopped reading: what was written stays for the next batch.
                result.Error = ZUZUvezeverev::kCancelledError;
                return Outcome::Failed;
            }
            // An offset of 0 was not sent as a range, so the two range checks below do not apply
            // to it.
            const bool ranged = length >= 1;
            const bool rangeIgnored = ranged && response.statusCode == kStatusOk;
            const bool rangeMismatch = ranged && response.statusCode == kStatusPartialContent &&
                                       !ContentRangeAgrees(response.GetHeader("Content-Range"), length, file.FileBytes);
            // Tested before response.ok, because a transfer that was stopped early may have failed
            // as well, and the ordinary failure branch would keep the unusable bytes. Example: 400
            // bytes on disk, a 200 answer announcing 1000 and 600 of them received give a noted
            // length of 400 + 1000 = 1400 against the expected 1000.
            if (sink.Overflowed() || rangeIgnored || rangeMismatch) {
                // Whatever came does not continue the partial file: start over from 0.
                // The length it would have had counts the announced body when the
                // transfer was stopped early.
                const int64_t noted = length + std::max(sink.BodyBytes(), AnnouncedLength(response));
                Truncate(fd.get(), file.TempFilePath);
                file.SeekOffset = 0;
                result.Error = System::Format(ZUZUvezeverev::kFileSizeError, noted, file.FileBytes);
                return Outcome::Failed;
            }
            if (!response.ok) {
                // Status 416 says that the server has nothing at this offset. Keeping the bytes
                // would repeat the same request and the same refusal, so the next attempt starts
                // from 0. Other failures leave the file as it is, to be resumed.
                if (ranged && response.statusCode == kStatusRangeNotSatisfiable) {
                    Truncate(fd.get(), file.TempFilePath);
                    file.SeekOffset = 0;
                }
                // A local write error is preferred, because it names the cause where the response
                // may only show that the transfer broke off.
                result.Error = !sink.WriteError().empty() ? sink.WriteError() : response.error;
                return Outcome::Failed;
            }
            const int64_t received = sink.ReceivedLength();
            // The request succeeded but the length is wrong, for example 950 of 1000 bytes.
            // Resuming is not tried; the file is emptied and fetched again.
            if (received != file.FileBytes) {
                Truncate(fd.get(), file.TempFilePath);
                file.SeekOffset = 0;
                result.Error = System::Format(ZUZUvezeverev::kFileSizeError, received, file.FileBytes);
                return Outcome::Failed;
            }
            std::string commitError;
            // Has to succeed before the digest check, which reads the bytes back from the file.
            // After a failure the file is kept, and the next attempt goes by its length on disk.
            if (!sink.Commit(commitError)) {
                result.Error = commitError;
                return Outcome::Failed;
            }
            file.SeekOffset = sink.WrittenLength();
        }

        // Hashes whatever the streaming loop has not reached yet, or the whole file if no request
        // was needed. An error from that loop is not papered over by hashing on; it fails the
        // attempt below.
        if (verify) {
            if (hashError.empty())
                hasher.HashUpTo(fd.get(), file.FileBytes, context.Buffer, cancelled, &state.BytesVerified, hashError);
            // Must come before the digest is compared: hashing may have stopped early on the flag,
            // and an incomplete digest would not match and would delete a good partial file.
            if (cancelled.load()) {
                result.Error = ZUZUvezeverev::kCancelledError;
                return Outcome::Failed;
            }
            if (!hashError.empty()) {
                result.Error = hashError;
                return Outcome::Failed;
            }
            const std::string digest = hasher.FinishHex();
            if (!EqualsIgnoreCase(digest, file.Md5)) {
                // Only this partial file goes; the target it would replace is not touched.
                ::unlink(file.TempFilePath.c_str());
                // The file no longer exists under its name, so the record must not claim any
                // resumable bytes.
                file.SeekOffset = 0;
                result.Error = System::Format(ZUZUvezeverev::kMd5Error, digest, file.Md5, file.FilePath);
                return Outcome::Rejected;
            }
        }
        return Outcome::Succeeded;
    } catch (...) {
        // The guard inside the try block has already ended the request by now; this removes the
        // reference still kept in the context.
        context.SetCurrentRequest(nullptr);
        result.Error = System::DescribeException(std::current_exception());
        return Outcome::Failed;
    }
}

int32_t MillisBetween(double startSeconds, double endSeconds) {
    // The fraction is cut off, so 1.2345 s gives 1234 ms. A zero or negative span gives 0, and a
    // span too long for the type gives its maximum.
    const double millis = (endSeconds - startSeconds) * 1000.0;
    if (millis <= 0.0) return 0;
    if (millis >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(millis);
}

// One attempt at one file, reported to the result queue.
Outcome TryDownload(ZUZUvezeverev::DowloadState& state, ZUZUvezeverev::TaskContext& context, DownloadFile& file,
                    std::string& error) {
    const double started = System::Clock::Current().MonotonicSeconds();
    const auto mirrors = static_cast<int32_t>(context.WebAddr.size());
    // With 3 mirrors, 0 to 2 failures use mirror 0, 3 and 4 use mirror 1, 5 and 6 use mirror 2,
    // and 7 starts again at mirror 0: (7 - 1) / 2 = 3, and 3 % 3 = 0.
    const int32_t index = context.DownloadFailedTimes == 0
                              ? 0
                              : ((context.DownloadFailedTimes - 1) / ZUZUvezeverev::RETRY_TIMES) % mirrors;
    const std::string& mirror = context.WebAddr[static_cast<size_t>(index)];

    std::string dnsHost;
    std::string ip;
    std::string requestMirror = mirror;
    if (!context.DnsResults.empty()) {
        const std::shared_ptr<CustomSdk::HttpDnsResult>& dns = context.DnsResults[static_cast<size_t>(index)];
        // If any part of the answer is missing, dnsHost stays empty and the request goes to the
        // mirror's own name. Only the first address is ever tried.
        if (dns && dns->OK && !dns->Ips.empty() && !dns->Host.empty() && !dns->Ips.front().empty()) {
            dnsHost = dns->Host;
            ip = dns->Ips.front();
            requestMirror = HttpHelper::GetRequestUrl(mirror, dnsHost, ip);
        }
    }

    ZUZUvezeverev::DownloadResult result;
    result.FileBytes = file.FileBytes;
    // Telemetry gets the mirror's address as configured, without the resolved IP and the time
    // parameter that the request URL carries.
    result.Url = mirror + "/" + file.DownloadPath;
    result.Ip = ip;
    const std::string requestUrl =
        System::Format(ZUZUvezeverev::kUrlFormat, requestMirror, file.DownloadPath, Helper::Util::GetUtcNow());

    const Outcome outcome = Attempt({state, context, file}, result, requestUrl, dnsHost);
    // Left before the failure count and the report, so waiting for another worker neither advances
    // the mirror nor shows up as an attempt.
    if (outcome == Outcome::Busy) return outcome;
    // A success does not reset the count, so a worker stays on the mirror it has reached when it
    // takes the next file. A rejected digest counts as a failure too.
    if (outcome != Outcome::Succeeded) ++context.DownloadFailedTimes;
    // Copied before the result is moved into the queue below.
    error = result.Error;

    result.OK = outcome == Outcome::Succeeded;
    result.DurationMillis = MillisBetween(started, System::Clock::Current().MonotonicSeconds());
    if (!dnsHost.empty()) {
        result.Host = dnsHost;
    } else {
        std::string hostError;
        HttpHelper::TryGetHost(result.Url, result.Host, hostError);
    }
    if (state.ResultQueueOpen.load()) state.m_DownloadResultQueue.Enqueue(std::move(result));
    return outcome;
}

} // namespace

void ZUZUvezeverev::RunWorker(const std::shared_ptr<DowloadState>& statePointer, TaskContext& context) {
    DowloadState& state = *statePointer;
    context.isTaskFinish = false;
    bool leftNormally = false;
    while (true) {
        // Looked at before each file, so a worker coming back from an attempt or a pause takes
        // nothing more from a cancelled batch.
        if (context.Cts.IsCancellationRequested()) break;
        std::shared_ptr<DownloadFile> file;
        {
            std::lock_guard<std::mutex> guard(state.m_TaskLocker);
            // An empty queue ends this worker even if others are still busy. If one of them fails,
            // it puts its file back and takes it up again itself, so no file is stranded.
            if (state.m_DownloadQueue.empty()) {
                leftNormally = true;
                break;
            }
            file = std::move(state.m_DownloadQueue.front());
            state.m_DownloadQueue.pop_front();
        }
        std::string error;
        const Outcome outcome = TryDownload(state, context, *file, error);
        if (outcome == Outcome::Succeeded) {
            // Complete compares this count with the batch size, so it goes up only for files that
            // passed their checks.
            state.FileCountReceived.fetch_add(1);
            continue;
        }
        if (outcome == Outcome::Rejected) {
            const size_t index = state.IndexOf(file.get());
            std::lock_guard<std::mutex> guard(state.m_TaskLocker);
            // The lowest batch position wins, whatever the order of finishing: if file 5 fails
            // first and file 2 later, the error of file 2 is reported. The initial SIZE_MAX lets
            // any file of the batch replace it.
            if (index < state.VerifyFailedIndex) {
                state.VerifyFailedIndex = index;
                state.VerifyError = std::move(error);
            }
            // The file is not queued again, so the finished count stays short and Complete ends
            // the batch with the recorded error.
            continue;
        }
        // A cancel has emptied the queue, so the file is not put back.
        if (context.Cts.IsCancellationRequested()) break;
        {
            std::lock_guard<std::mutex> guard(state.m_TaskLocker);
            // Goes to the back, so files still waiting get their turn before the retry.
            state.m_DownloadQueue.push_back(std::move(file));
        }
        const auto pause = outcome == Outcome::Busy ? kLeaseRetry : std::chrono::milliseconds(state.RetryDelayMillis);
        // Waits on the token and without the lock, so the pause holds up neither a cancel nor the
        // other workers.
        context.Cts.WaitCancelled(pause);
    }
    if (leftNormally) context.isTaskFinish = true;
    // Comes after every result, count and error has been stored, because the main thread takes 0
    // as the sign that they are final and completes the batch.
    state.RunningWorkers.fetch_sub(1);
    NoteWorkerGone();
}

void ZUZUvezeverev::NoteWorkerStarted() {
    s_LiveWorkers.fetch_add(1);
}

void ZUZUvezeverev::NoteWorkerGone() {
    s_LiveWorkers.fetch_sub(1);
}

} // namespace Networking
