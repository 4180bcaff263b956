/*
 * Runs web requests as coroutines with retries and reports each outcome through a callback. A
 * starter fills an Operation with three functions (build the request, judge it, deliver it) and
 * hands it to Launch, which starts Run. Run builds a new request for each attempt, sends it,
 * waits, and then either delivers or disposes it and tries again. Delivery happens at most once,
 * and the request is disposed right after the callback returns, so a callback must take what it
 * needs from it during the call.
 */
#include "client/web/KWRManager.h"

#include "foundation/seams/CatchLog.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/net/DownloadHandlerAssetBundle.h"
#include "kiln/engine/net/DownloadHandlerAudioClip.h"
#include "kiln/engine/net/DownloadHandlerFile.h"
#include "kiln/engine/net/DownloadHandlerTexture.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

namespace Manager {

using KilnEngine::Networking::DownloadHandlerAssetBundle;
using KilnEngine::Networking::DownloadHandlerAudioClip;
using KilnEngine::Networking::DownloadHandlerBuffer;
using KilnEngine::Networking::DownloadHandlerFile;
using KilnEngine::Networking::DownloadHandlerTexture;
using KilnEngine::Networking::UploadHandlerRaw;
using KilnEngine::Networking::WebRequest;
using KilnEngine::Networking::WebRequestAsyncOperation;
using KilnEngine::Networking::WebRequestResult;

// What one started operation needs: its arguments, how to build its request,
// what success means for it, and its one delivery.
struct KWRManager::Operation {
    // A built request; `send` false means it failed before sending and ends
    // the operation as it is.
    struct Built {
        std::shared_ptr<WebRequest> request;
        bool send = true;
    };

    std::string url;
    // Zero or less leaves the request's own timeout setting untouched.
    int timeoutSeconds = 0;
    // Counts all attempts, the first included: 3 means at most three sends. Below 1 there is no
    // limit, and a failing request is repeated until it succeeds or the routine goes away.
    int retryCount = 0;
    // The pause between two attempts; zero or less starts the next one without waiting.
    int retryIntervalMs = 0;
    // Called once per attempt, so it must leave its captured values intact for the next call.
    std::function<Built()> build;
    // Decides whether Run stops or retries; an exception thrown here counts as a failed attempt.
    std::function<bool(const WebRequest&)> succeeded;
    // The callback of the kind, with the finished request (never null) and
    // whether it succeeded.
    std::function<void(const std::shared_ptr<WebRequest>&, bool)> deliver;
    bool delivered = false;

    // Exactly once, whatever path ends the operation.
    void Deliver(const std::shared_ptr<WebRequest>& request, bool success) {
        if (delivered) return;
        // Set before the callback runs, so a callback that throws or leads back here can't cause a
        // second delivery.
        delivered = true;
        if (deliver) deliver(request, success);
    }
    // Ends the operation with a failure that has no request of its own.
    void Fail(const std::string& reason) {
        // A stand-alone request carries the reason, so callbacks that take a request still get one
        // to inspect. It is marked GET whatever method the operation uses, and is disposed once
        // delivered.
        auto failed = std::make_shared<WebRequest>(url, WebRequest::kMethodGet);
        failed->MarkFailedWithoutSending(reason);
        Deliver(failed, false);
        failed->Dispose();
    }
};

namespace {

// Goes by the error text alone and not by the result value, unlike ResultIsSuccess; a request that
// isn't done doesn't pass.
bool NoErrorText(const WebRequest& request) {
    return request.isDone() && request.error().empty();
}

bool ResultIsSuccess(const WebRequest& request) {
    return request.result() == WebRequestResult::Success;
}

// The request of the routine's current attempt; disposed when the attempt
// ends or the routine goes away (its host was destroyed).
struct CurrentRequest {
    std::shared_ptr<WebRequest> request;
    std::shared_ptr<WebRequestAsyncOperation> operation;

    ~CurrentRequest() { Release(); }
    // Both pointers are null afterwards, so calling it again, as the destructor does after an
    // explicit release, has no effect.
    void Release() {
        operation.reset();
        if (request) request->Dispose();
        request.reset();
    }
};

} // namespace

int KWRManager::TimeoutSeconds(int requestTimeoutMillis, int readWriteTimeoutMillis) {
    // Added in 64 bits because two large int arguments can exceed an int: 2147483647 twice makes
    // 4294967294.
    const int64_t sum = int64_t{requestTimeoutMillis} + int64_t{readWriteTimeoutMillis};
    // Small sums, up to and including the limit, give 0, which Run takes as no timeout to set.
    // Above it the division drops any part of a second.
    if (sum <= kNoTimeoutUpToMillis) return 0;
    return static_cast<int>(sum / kMillisPerSecond);
}

// The operation is taken by value so that the coroutine's frame owns a share of it across every
// wait; a reference could dangle once the starter has returned.
KilnEngine::Routine KWRManager::Run(std::shared_ptr<Operation> operation) {
    CurrentRequest current;
    int64_t attempt = 0;
    while (true) {
        ++attempt;
        bool send = true;
        // Carries an exception's description out of the try block, so the failure is dealt with
        // below in ordinary code.
        std::string problem;
        try {
            Operation::Built built = operation->build();
            current.request = std::move(built.request);
            send = built.send;
            if (send) {
                if (operation->timeoutSeconds > 0) current.request->set_timeout(operation->timeoutSeconds);
                current.operation = current.request->SendWebRequest();
            }
        } catch (...) {
            problem = System::DescribeException(std::current_exception());
        }
        if (!problem.empty()) {
            current.Release();
            // A request that can't be built or sent ends the operation at once, whatever
            // retryCount says; only sent requests are retried.
            operation->Fail(problem);
            co_return;
        }
        if (!send) {
            // Built but not sendable (DownloadFile without a file): handed
            // over as it is, no further attempt.
            std::shared_ptr<WebRequest> unsent = current.request;
            // Delivered before Release, since Release disposes the request the callback is about
            // to look at.
            operation->Deliver(unsent, false);
            current.Release();
            co_return;
        }

        // If the routine is destroyed while it waits here, the destructor of `current` disposes
        // the request and the callback isn't called.
        co_await current.operation;

        bool success = false;
        try {
            success = operation->succeeded(*current.request);
        } catch (...) {
            success = false;
        }
        // With retryCount 3, attempts 1 and 2 give false and attempt 3 gives true, so its failure
        // is delivered. With 1 the first attempt is already the last; with 0 this stays false and
        // only a success ends the loop.
        const bool lastAttempt = operation->retryCount >= 1 && attempt >= operation->retryCount;
        if (success || lastAttempt) {
            std::shared_ptr<WebRequest> finished = current.request;
            // The callback reads the response or its content from the request, so this has to come
            // before Release.
            operation->Deliver(finished, success);
            current.Release();
            co_return;
        }
        // The failed request is disposed before the pause, so it isn't held while waiting; a
        // failure that will be retried is not reported to the callback.
        current.Release();
        // The interval is in milliseconds and the wait in seconds: 500 becomes 0.5.
        if (operation->retryIntervalMs > 0)
            co_await KilnEngine::WaitForSeconds{static_cast<float>(operation->retryIntervalMs) / 1000.0f};
    }
}

void KWRManager::Launch(std::shared_ptr<Operation> operation) {
    KILN_ASSERT_MAIN_THREAD();
    // Run gets a copy of the pointer, because the check below still reads the operation after a
    // refused routine may have been destroyed.
    KilnEngine::Coroutine started = StartCoroutine(Run(operation));
    // Refused (the host is inactive): the routine never ran, so say so now.
    if (!started && !operation->delivered) operation->Fail("KWRManager: the manager can't run routines (inactive)");
}

// ---- starters ----

namespace {

// Fills in the shared settings only. The starter must set `build` and `succeeded` before Launch,
// as Run calls both without checking them; an empty `deliver` is tolerated.
std::shared_ptr<KWRManager::Operation> MakeOperation(std::string url, int requestTimeoutMillis,
                                                     int readWriteTimeoutMillis, int retryCount, int retryIntervalMs) {
    auto operation = std::make_shared<KWRManager::Operation>();
    operation->url = std::move(url);
    operation->timeoutSeconds = KWRManager::TimeoutSeconds(requestTimeoutMillis, readWriteTimeoutMillis);
    operation->retryCount = retryCount;
    operation->retryIntervalMs = retryIntervalMs;
    return operation;
}

KWRManager::Operation::Built Sendable(std::shared_ptr<WebRequest> request) {
    return {std::move(request), true};
}

} // namespace

// Streams the response to a file through its download handler. The callback gets the request in
// every outcome and must inspect it, since the success flag isn't passed on.
void KWRManager::DownloadFile(std::string url, std::string path, RequestCallback callback, int requestTimeoutMillis,
                              int readWriteTimeoutMillis, int retryCount, int retryIntervalMs) {
    auto operation = MakeOperation(url, requestTimeoutMillis, readWriteTimeoutMillis, retryCount, retryIntervalMs);
    // Url and path are captured by value because this runs inside the routine, possibly again
    // after the starter has returned.
    operation->build = [url, path]() -> Operation::Built {
        auto request = std::make_shared<WebRequest>(url, WebRequest::kMethodGet);
        try {
            request->set_downloadHandler(std::make_shared<DownloadHandlerFile>(path));
        } catch (...) {
            const std::string failure = System::DescribeException(std::current_exception());
            Foundation::Seams::CatchLog::DoCatchLog(System::Format(kDownloadFileCatchLog, url, path, failure));
            // The unsent request must not read as a success (no error text).
            request->MarkFailedWithoutSending(failure);
            // False for `send` makes Run deliver this request as it is, so a file handler that
            // can't be made isn't tried again.
            return {std::move(request), false};
        }
        return Sendable(std::move(request));
    };
    // The test used here decides about retries only; the callback's view of success comes from the
    // request itself.
    operation->succeeded = &NoErrorText;
    operation->deliver = [callback](const std::shared_ptr<WebRequest>& request, bool) {
        if (callback) callback(request);
    };
    Launch(std::move(operation));
}

// Like DownloadFile, hands over the finished request whether or not it succeeded, and retries as
// long as there is error text.
void KWRManager::Get(std::string url, RequestCallback callback, int requestTimeoutMillis, int readWriteTimeoutMillis,
                     int retryCount, int retryIntervalMs) {
    auto operation = MakeOperation(url, requestTimeoutMillis, readWriteTimeoutMillis, retryCount, retryIntervalMs);
    operation->build = [url] {
        auto request = WebRequest::Get(url);
        // Set inside `build`, so a retry's new request carries the header too.
        request->SetRequestHeader(kCredentialsHeader, kCredentialsValue);
        return Sendable(std::move(request));
    };
    operation->succeeded = &NoErrorText;
    operation->deliver = [callback](const std::shared_ptr<WebRequest>& request, bool) {
        if (callback) callback(request);
    };
    Launch(std::move(operation));
}

// The callback gets the bundle or null and never sees the request, so it can't learn why a
// download failed.
void KWRManager::GetAssetBundle(std::string url, AssetBundleCallback callback, int requestTimeoutMillis,
                                int readWriteTimeoutMillis, int retryCount, int retryIntervalMs) {
    auto operation = MakeOperation(url, requestTimeoutMillis, readWriteTimeoutMillis, retryCount, retryIntervalMs);
    operation->build = [url] {
        auto request = std::make_shared<WebRequest>(url, WebRequest::kMethodGet);
        request->set_downloadHandler(std::make_shared<DownloadHandlerAssetBundle>(url));
        return Sendable(std::move(request));
    };
    operation->succeeded = &ResultIsSuccess;
    operation->deliver = [callback](const std::shared_ptr<WebRequest>& request, bool success) {
        // GetContent is called only after a success and while the request is still undisposed; Run
        // releases it as soon as this returns.
        if (callback) callback(success ? DownloadHandlerAssetBundle::GetContent(*request) : nullptr);
    };
    Launch(std::move(operation));
}

// Works as GetAssetBundle does, with null for failure; the audio type is captured so that each
// attempt's handler is made with the same one.
void KWRManager::GetAudioClip(std::string url, AudioClipCallback callback, KilnEngine::AudioType audioType,
                              int requestTimeoutMillis, int readWriteTimeoutMillis, int retryCount, int retryIntervalMs) {
    auto operation = MakeOperation(url, requestTimeoutMillis, readWriteTimeoutMillis, retryCount, retryIntervalMs);
    operation->build = [url, audioType] {
        auto request = std::make_shared<WebRequest>(url, WebRequest::kMethodGet);
        request->set_downloadHandler(std::make_shared<DownloadHandlerAudioClip>(url, audioType));
        return Sendable(std::move(request));
    };
    operation->succeeded = &ResultIsSuccess;
    operation->deliver = [callback](const std::shared_ptr<WebRequest>& request, bool success) {
        if (callback) callback(success ? DownloadHandlerAudioClip::GetContent(*request) : nullptr);
    };
    Launch(std::move(operation));
}

// Also follows GetAssetBundle: a fresh handler per attempt, and the texture or null for the
// callback.
void KWRManager::GetTexture(std::string url, TextureCallback callback, int requestTimeoutMillis,
                            int readWriteTimeoutMillis, int retryCount, int retryIntervalMs) {
    auto operation = MakeOperation(url, requestTimeoutMillis, readWriteTimeoutMillis, retryCount, retryIntervalMs);
    operation->build = [url] {
        auto request = std::make_shared<WebRequest>(url, WebRequest::kMethodGet);
        request->set_downloadHandler(std::make_shared<DownloadHandlerTexture>(true));
        return Sendable(std::move(request));
    };
    operation->succeeded = &ResultIsSuccess;
    operation->deliver = [callback](const std::shared_ptr<WebRequest>& request, bool success) {
        if (callback) callback(success ? DownloadHandlerTexture::GetContent(*request) : nullptr);
    };
    Launch(std::move(operation));
}

void KWRManager::Post(std::string url, std::string data, RequestCallback callback, int requestTimeoutMillis,
                      int readWriteTimeoutMillis, int retryCount, int retryIntervalMs) {
    auto operation = MakeOperation(url, requestTimeoutMillis, readWriteTimeoutMillis, retryCount, retryIntervalMs);
    // The data is escaped once, when the capture is made, and every attempt posts that same text.
    // Empty data skips the escaping and posts an empty body.
    operation->build = [url, body = data.empty() ? std::string() : WebRequest::EscapeURL(data)] {
        return Sendable(WebRequest::Post(url, body));
    };
    // Retries depend on the result value here, where Get and DownloadFile go by the error text;
    // the callback still receives the request on failure.
    operation->succeeded = &ResultIsSuccess;
    operation->deliver = [callback](const std::shared_ptr<WebRequest>& request, bool) {
        if (callback) callback(request);
    };
    Launch(std::move(operation));
}

void KWRManager::Upload(std::string url, std::vector<uint8_t> contentBytes, UploadCallback callback,
                        std::string contentType, int requestTimeoutMillis, int readWriteTimeoutMillis, int retryCount,
                        int retryIntervalMs) {
    auto operation = MakeOperation(url, requestTimeoutMillis, readWriteTimeoutMillis, retryCount, retryIntervalMs);
    // Attempts share this one read-only buffer, so a retry needs no further copy of the bytes in
    // `build`.
    auto body = std::make_shared<const std::vector<uint8_t>>(std::move(contentBytes));
    operation->build = [url, body, contentType] {
        auto request = std::make_shared<WebRequest>(url, kUploadMethod);
        auto upload = std::make_shared<UploadHandlerRaw>(body);
        upload->set_contentType(contentType);
        request->set_uploadHandler(std::move(upload));
        request->set_downloadHandler(std::make_shared<DownloadHandlerBuffer>());
        return Sendable(std::move(request));
    };
    operation->succeeded = &ResultIsSuccess;
    operation->deliver = [callback](const std::shared_ptr<WebRequest>&, bool success) {
        // Only the flag is passed on; the response body, though received into a buffer, isn't
        // given to the callback.
        if (callback) callback(success);
    };
    Launch(std::move(operation));
}

// Reads the whole file into memory before anything is sent, then leaves the rest to Upload.
// Retries therefore send the bytes read here, even if the file changes in the meantime. A read
// failure calls back with false before this method returns, without a request or a retry.
void KWRManager::UploadFile(std::string url, std::string path, UploadCallback callback, std::string contentType,
                            int requestTimeoutMillis, int readWriteTimeoutMillis, int retryCount, int retryIntervalMs) {
    // With an error code passed in, is_regular_file returns false for a path it can't examine
    // instead of throwing.
    std::error_code ec;
    std::ifstream in;
    // The check keeps directories out, which some platforms let a stream open. Binary mode stops
    // line endings from being translated.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    bool readable = in.is_open();
    if (readable) {
        // Stream buffer iterators take every byte as it is; formatted reading would skip
        // whitespace.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reaching the end of the file is normal, so only bad(), a real read error, counts. An
        // empty file is readable and goes on to Upload with no bytes.
        readable = !in.bad();
    }
    if (!readable) {
        KilnEngine::Debug::LogError("KWRManager.UploadFile, url:" + url + ", path:" + path +
                                    ", Exception:the file can't be read");
        if (callback) callback(false);
        return;
    }
    Upload(std::move(url), std::move(bytes), std::move(callback), std::move(contentType), requestTimeoutMillis,
           readWriteTimeoutMillis, retryCount, retryIntervalMs);
}

} // namespace Manager
