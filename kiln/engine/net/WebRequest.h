#pragma once
// WebRequest: the engine's HTTP request by URL (http, https, and file for
// packaged content), run by libcurl and polled once per frame on the main
// thread (an update hook of the frame loop). Main thread only.
//
//   auto request = WebRequest::Get(url);
//   request->set_timeout(10);
//   co_await request->SendWebRequest();           // inside a routine
//   if (request->result() == WebRequestResult::Success) Use(request->downloadHandler()->text());
//
// Life of a request:
// - Set it up (URL, method, headers, handlers, time-out), then
//   SendWebRequest() once; sending again is an InvalidOperationException.
//   Requests are shared: make them with the factories or std::make_shared.
// - It finishes in the update-hook phase of a later frame, never inside
//   SendWebRequest, also when it fails at once (a bad URL). Its operation
//   completes then: isDone() turns true and result(), error(),
//   responseCode() and the response headers hold the answer.
// - Abort() ends it as a ConnectionError "Request aborted"; Dispose() (and
//   dropping the last reference) aborts a request in flight and frees its
//   handlers' resources.
//
// Rules as a browser's request facility has them:
// - Redirects are followed up to redirectLimit() (default 32, 0 follows
//   none), to http and https only; a POST answered with 301, 302 or 303
//   goes on as a GET, other methods keep theirs.
// - HTTPS always verifies the server's certificate chain and host name.
// - Compressed answers (gzip, deflate, br) are unpacked.
// - timeout() is whole seconds for the whole exchange; 0 waits without end.
// - A status of 400 and above is a ProtocolError whose error() is the status
//   line ("HTTP/1.1 404 Not Found"); the body is still handed to the
//   download handler unless it is a file handler.
// - file:// answers have responseCode() 0.

#include "kiln/engine/net/DownloadHandler.h"
#include "kiln/engine/net/UploadHandlerRaw.h"
#include "kiln/engine/net/WebRequestResult.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KilnEngine {
class AsyncOperation;
}

namespace KilnEngine::Networking {

class WebRequestAsyncOperation;

namespace detail {
class WebRequestPump;
}

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    static constexpr const char* kMethodGet = "GET";
    static constexpr const char* kMethodPost = "POST";
    static constexpr const char* kMethodHead = "HEAD";
    static constexpr const char* kMethodPut = "PUT";
    static constexpr const char* kFormContentType = "application/x-www-form-urlencoded";
    static constexpr const char* kAbortedError = "Request aborted";
    static constexpr int kDefaultRedirectLimit = 32;

    // GET with a DownloadHandlerBuffer.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // POST of an already encoded form body, sent as it is with the content
    // type kFormContentType; an empty body sends a POST without a body.
    // Answer in a DownloadHandlerBuffer.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string formUrlEncodedBody);
    // HEAD, without a download handler.
    static std::shared_ptr<WebRequest> Head(std::string url);
    // PUT of a raw body with its content type; answer in a DownloadHandlerBuffer.
    static std::shared_ptr<WebRequest> Put(std::string url, std::vector<uint8_t> body, std::string contentType);

    // A method is an HTTP token ("GET", "PUT", ...), else System::ArgumentException.
    // No handlers are attached.
    WebRequest(std::string url, std::string method);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Form encoding (application/x-www-form-urlencoded) of UTF-8 text:
    // letters, digits and "*-._" stay, a space becomes '+', every other byte
    // %XX. UnEscapeURL reverses it (bad escapes are kept as they are).
    static std::string EscapeURL(std::string_view text);
    static std::string UnEscapeURL(std::string_view text);

    // Set-up; changing it after sending is an InvalidOperationException.
    const std::string& url() const noexcept { return m_Url; }
    void set_url(std::string value);
    const std::string& method() const noexcept { return m_Method; }
    void set_method(std::string value);
    int timeout() const noexcept { return m_TimeoutSeconds; }
    // Negative counts as 0 (no time-out).
    void set_timeout(int seconds);
    int redirectLimit() const noexcept { return m_RedirectLimit; }
    void set_redirectLimit(int value);
    // Replaces a header of the same name (names ignore case). A name that is
    // not an HTTP token or a value with a line break is a System::ArgumentException.
    void SetRequestHeader(std::string name, std::string value);
    // Empty when not set.
    std::string GetRequestHeader(std::string_view name) const;

    std::shared_ptr<DownloadHandler> downloadHandler() const { return m_DownloadHandler; }
    void set_downloadHandler(std::shared_ptr<DownloadHandler> handler);
    std::shared_ptr<UploadHandlerRaw> uploadHandler() const { return m_UploadHandler; }
    void set_uploadHandler(std::shared_ptr<UploadHandlerRaw> handler);
    // Whether Dispose also disposes the handlers (default true).
    bool disposeDownloadHandlerOnDispose() const noexcept { return m_DisposeDownloadHandler; }
    void set_disposeDownloadHandlerOnDispose(bool value) noexcept { m_DisposeDownloadHandler = value; }
    bool disposeUploadHandlerOnDispose() const noexcept { return m_DisposeUploadHandler; }
    void set_disposeUploadHandlerOnDispose(bool value) noexcept { m_DisposeUploadHandler = value; }

    // Starts the request; the operation completes when it finishes (yieldable
    // in routines: `co_await request->SendWebRequest();`).
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();

    bool isModifiable() const noexcept { return !m_Sent && !m_Done; }
    bool isDone() const noexcept { return m_Done; }
    WebRequestResult result() const noexcept { return m_Result; }
    // HTTP status of the last answer; 0 before one arrived (and for file://).
    long responseCode() const noexcept { return m_ResponseCode; }
    // Failure text; empty unless the request failed.
    const std::string& error() const noexcept { return m_Error; }
    // Value of a header of the last answer (name ignoring case), empty when
    // absent; repeated headers are joined with ", ".
    std::string GetResponseHeader(std::string_view name) const;
    std::map<std::string, std::string> GetResponseHeaders() const { return m_ResponseHeaders; }
    // The header fields of the last answer as received: names as the server
    // wrote them, in order, repeats kept (the merged map above folds names
    // that differ only in case into one).
    const std::vector<std::pair<std::string, std::string>>& GetResponseHeaderFields() const noexcept {
        return m_ResponseHeaderFields;
    }
    // Body bytes of the last answer received so far.
    uint64_t downloadedBytes() const noexcept { return m_DownloadedBytes; }
    uint64_t uploadedBytes() const noexcept { return m_UploadedBytes; }
    // 0..1; 0 while the size is unknown, 1 once done.
    float downloadProgress() const noexcept;
    float uploadProgress() const noexcept;

    // Ends a request in flight (see the header comment); a finished one is
    // left as it is. Before sending it marks the request aborted.
    void Abort();
    // Aborts when in flight, then frees the transfer and (by default) the
    // handlers. The answer's facts stay readable. Idempotent.
    void Dispose();
    bool isDisposed() const noexcept { return m_Disposed; }

    // Engine internals: ends a request that could not be sent (its handler
    // could not be made) as a DataProcessingError with the given text. Only
    // before sending.
    void MarkFailedWithoutSending(std::string error);

    // Process-wide trust store for HTTPS: a PEM file of certificate
    // authorities used instead of the system's (private deployments, tests);
    // empty goes back to the system store. Verification stays on either way.
    static void SetTrustedCaFile(std::string path);
    // One more certificate authority file trusted beside the system store
    // (a development server's own CA); empty drops it. SetTrustedCaFile,
    // when set, wins over both.
    static void AddTrustedCaFile(std::string path);
    // Requests in flight.
    static size_t ActiveCount();
    // Aborts every request in flight without running completion handlers,
    // drops the frame hook and the trust-store settings (tests).
    static void ResetForTests();

private:
    friend class detail::WebRequestPump;
    friend struct TransferCallbacks;
    struct Transfer;

    void RequireModifiable(const char* what) const;
    // Builds the libcurl transfer; an error text when it can't.
    std::string PrepareTransfer();
    // Ends the request with the transfer's outcome (pump, main thread).
    void FinishTransfer(int curlCode);
    // Sets the outcome; a failure also aborts the download handler. The
    // operation is completed separately (CompleteOperation).
    void FinishWith(WebRequestResult result, std::string error);
    void CompleteOperation();
    void ReleaseTransfer();

    // Transfer callbacks (inside libcurl's step, main thread).
    void OnHeaderLine(std::string_view line);
    bool OnBody(std::span<const uint8_t> chunk);
    bool OnProgress(int64_t downloadTotal, int64_t uploadTotal, int64_t uploadNow);

    std::string m_Url;
    std::string m_Method;
    int m_TimeoutSeconds = 0;
    int m_RedirectLimit = kDefaultRedirectLimit;
    std::vector<std::pair<std::string, std::string>> m_RequestHeaders;
    std::shared_ptr<DownloadHandler> m_DownloadHandler;
    std::shared_ptr<UploadHandlerRaw> m_UploadHandler;
    bool m_DisposeDownloadHandler = true;
    bool m_DisposeUploadHandler = true;

    bool m_Sent = false;
    bool m_Done = false;
    bool m_Disposed = false;
    bool m_AbortRequested = false;
    WebRequestResult m_Result = WebRequestResult::InProgress;
    long m_ResponseCode = 0;
    std::string m_StatusLine;
    std::string m_Error;
    std::map<std::string, std::string> m_ResponseHeaders;
    std::vector<std::pair<std::string, std::string>> m_ResponseHeaderFields;
    uint64_t m_DownloadedBytes = 0;
    uint64_t m_UploadedBytes = 0;
    uint64_t m_ExpectedDownload = 0;
    uint64_t m_ExpectedUpload = 0;
    bool m_SawBody = false;
    std::string m_HandlerError;

    std::unique_ptr<Transfer> m_Transfer;
    std::weak_ptr<WebRequestAsyncOperation> m_Operation;
};

} // namespace KilnEngine::Networking
