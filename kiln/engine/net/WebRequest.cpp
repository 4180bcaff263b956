/*
 * Runs one web or file transfer through libcurl and reduces its outcome to a result and an error
 * text. SendWebRequest builds an easy handle from the request's fields and hands it to
 * WebRequestPump. During the transfer libcurl calls back into OnHeaderLine, OnBody and OnProgress,
 * which record the answer and feed the download handler. FinishTransfer then settles the result,
 * frees the handle and completes the operation. Abort and Dispose can end a request sooner, and
 * failures go through FinishWith, which also aborts the download handler's content.
 */
#include "kiln/engine/net/WebRequest.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"
#include "kiln/engine/net/detail/WebRequestPump.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace KilnEngine::Networking {

namespace {

constexpr const char* kUserAgent = "KilnEngine (WebRequest/1.0)";
// Only these may be fetched, and redirects may only lead to the first two.
constexpr const char* kAllowedProtocols = "http,https,file";
// Leaving out file keeps a server's answer from pointing the request at a local path.
constexpr const char* kRedirectProtocols = "http,https";
// An operation in flight reports at most this much (AsyncOperation.h).
constexpr float kMaxProgressInFlight = 0.9f;

// Guards the two paths below. They are handed out as bare references, so the lock must be held for
// as long as the string is used.
std::mutex& TrustLock() {
    static std::mutex s_Lock;
    return s_Lock;
}

// When set, this file replaces the system's trust and takes precedence over AddedCaFile.
std::string& TrustedCaFile() {
    static std::string s_Path;
    return s_Path;
}

std::string& AddedCaFile() {
    static std::string s_Path;
    return s_Path;
}

// ASCII only, so header matching doesn't depend on the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// RFC 9110 token characters (method and header names).
bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (c >= 'a' && c <= 'z') continue;
        if (c >= 'A' && c <= 'Z') continue;
        if (c >= '0' && c <= '9') continue;
        // strchr also finds the terminating zero of its list, so a zero character has to be ruled
        // out separately.
        if (std::strchr("!#$%&'*+-.^_`|~", c) && c != 0) continue;
        return false;
    }
    return true;
}

bool HasLineBreak(std::string_view text) {
    // The explicit length 3 keeps the zero character in the set. A zero would cut the header line
    // short when it is passed on as a C string.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    // Line ends are stripped only at the back, where libcurl's header lines carry them.
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Owns what libcurl only borrows for one transfer. It copies neither the header list nor the POST
// bytes, and it writes into errorBuffer, so these must live as long as the easy handle.
struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // The body libcurl reads from, held until the transfer is freed.
    std::shared_ptr<const std::vector<uint8_t>> body;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first because it still points at the header list. The body and the error
        // buffer are destroyed after this destructor's body has run.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// libcurl's C callbacks, forwarding to the request (never letting an
// exception into libcurl).
struct TransferCallbacks {
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        const size_t total = size * count;
        auto* request = static_cast<WebRequest*>(user);
        // Any count other than total makes libcurl stop with CURLE_WRITE_ERROR, which
        // FinishTransfer links to the handler's error.
        return request->OnBody(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), total)) ? total : 0;
    }
    static size_t Header(char* data, size_t size, size_t count, void* user) {
        const size_t total = size * count;
        try {
            static_cast<WebRequest*>(user)->OnHeaderLine(std::string_view(data, total));
        } catch (...) {
            return 0;
        }
        return total;
    }
    static int Progress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow) {
        // A nonzero answer makes libcurl end the transfer. The downloaded count is ignored here
        // because OnBody counts the bytes itself.
        return static_cast<WebRequest*>(user)->OnProgress(downloadTotal, uploadTotal, uploadNow) ? 0 : 1;
    }
};

// ---- factories and set-up ----

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    auto request = std::make_shared<WebRequest>(std::move(url), kMethodGet);
    request->set_downloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string formUrlEncodedBody) {
    auto request = std::make_shared<WebRequest>(std::move(url), kMethodPost);
    // An empty form gets no upload handler, so PrepareTransfer sends a POST of length zero without
    // a content type.
    if (!formUrlEncodedBody.empty()) {
        auto upload = std::make_shared<UploadHandlerRaw>(std::string_view(formUrlEncodedBody));
        upload->set_contentType(kFormContentType);
        request->set_uploadHandler(std::move(upload));
    }
    request->set_downloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
    return std::make_shared<WebRequest>(std::move(url), kMethodHead);
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::vector<uint8_t> body, std::string contentType) {
    auto request = std::make_shared<WebRequest>(std::move(url), kMethodPut);
    auto upload = std::make_shared<UploadHandlerRaw>(std::move(body));
    // An empty type falls back to the handler's default, and one with a line break throws.
    upload->set_contentType(std::move(contentType));
    request->set_uploadHandler(std::move(upload));
    request->set_downloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return request;
}

WebRequest::WebRequest(std::string url, std::string method) : m_Url(std::move(url)) {
    // Going through the setter makes a bad method throw from the constructor. The URL is not
    // checked until the request is sent.
    set_method(std::move(method));
}

WebRequest::~WebRequest() {
    // The easy handle carries a raw pointer to this request, so a running transfer has to be
    // stopped before the object goes away.
    Dispose();
}

// Uses form encoding, where a space becomes '+'. "a b/c" gives "a+b%2Fc": '/' is 0x2F, whose high
// half 2 and low half 15 index kHex as '2' and 'F'. Bytes above 127 are escaped one by one.
std::string WebRequest::EscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// Reverses EscapeURL. "%2F" gives 2 * 16 + 15 = 47, which is '/'. A '%' without two hex digits
// after it is copied unchanged, so "100%" stays "100%".
std::string WebRequest::UnEscapeURL(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Setters call this before touching a field, so a refused change leaves the request as it was.
void WebRequest::RequireModifiable(const char* what) const {
    if (!isModifiable())
        throw System::InvalidOperationException(std::string("WebRequest.") + what +
                                                ": the request has already been sent and can't be changed");
}

void WebRequest::set_url(std::string value) {
    RequireModifiable("url");
    m_Url = std::move(value);
}

void WebRequest::set_method(std::string value) {
    RequireModifiable("method");
    // The token rule also keeps spaces and line breaks out of the request line, where the method
    // is written as given.
    if (!IsToken(value)) throw System::ArgumentException("WebRequest.method: '" + value + "' is not an HTTP method");
    m_Method = std::move(value);
}

void WebRequest::set_timeout(int seconds) {
    RequireModifiable("timeout");
    // Negative values become 0, which libcurl takes as no time limit.
    m_TimeoutSeconds = std::max(seconds, 0);
}

void WebRequest::set_redirectLimit(int value) {
    RequireModifiable("redirectLimit");
    // Clamped because libcurl reads -1 as unlimited redirects, while 0 here turns following off.
    m_RedirectLimit = std::max(value, 0);
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    RequireModifiable("SetRequestHeader");
    if (!IsToken(name)) throw System::ArgumentException("WebRequest.SetRequestHeader: '" + name + "' is not a header name");
    if (HasLineBreak(value))
        throw System::ArgumentException("WebRequest.SetRequestHeader: the value of '" + name + "' has a line break");
    for (auto& header : m_RequestHeaders)
        if (EqualsIgnoreCase(header.first, name)) {
            // Setting a header again replaces its value but keeps the first spelling of the name
            // and its place in the order.
            header.second = std::move(value);
            return;
        }
    m_RequestHeaders.emplace_back(std::move(name), std::move(value));
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
    for (const auto& header : m_RequestHeaders)
        if (EqualsIgnoreCase(header.first, name)) return header.second;
    // An unset header and one set to an empty value look the same to the caller.
    return {};
}

void WebRequest::set_downloadHandler(std::shared_ptr<DownloadHandler> handler) {
    RequireModifiable("downloadHandler");
    m_DownloadHandler = std::move(handler);
}

void WebRequest::set_uploadHandler(std::shared_ptr<UploadHandlerRaw> handler) {
    RequireModifiable("uploadHandler");
    m_UploadHandler = std::move(handler);
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    for (const auto& [key, value] : m_ResponseHeaders)
        if (EqualsIgnoreCase(key, name)) return value;
    return {};
}

float WebRequest::downloadProgress() const noexcept {
    if (m_Done) return 1.0f;
    // Without a known size the progress stays 0 until the request is done, when it becomes 1 even
    // after a failure. Otherwise 250 of 1000 bytes give 0.25, and the cap holds if more bytes
    // arrive than were announced.
    if (m_ExpectedDownload == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(m_DownloadedBytes) / static_cast<double>(m_ExpectedDownload)));
}

float WebRequest::uploadProgress() const noexcept {
    if (m_Done) return 1.0f;
    if (m_ExpectedUpload == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(m_UploadedBytes) / static_cast<double>(m_ExpectedUpload)));
}

void WebRequest::SetTrustedCaFile(std::string path) {
    // Takes effect for transfers prepared from now on, since PrepareTransfer reads the path once
    // for each transfer.
    std::lock_guard<std::mutex> guard(TrustLock());
    TrustedCaFile() = std::move(path);
}

void WebRequest::AddTrustedCaFile(std::string path) {
    std::lock_guard<std::mutex> guard(TrustLock());
    AddedCaFile() = std::move(path);
}

size_t WebRequest::ActiveCount() {
    return detail::WebRequestPump::ActiveCount();
}

void WebRequest::ResetForTests() {
    detail::WebRequestPump::ResetForTests();
    // These setters take TrustLock themselves, and the mutex isn't recursive, so it must not be
    // held here.
    SetTrustedCaFile({});
    AddTrustedCaFile({});
}

// ---- sending ----

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    KILN_ASSERT_MAIN_THREAD();
    if (m_Disposed) throw System::ObjectDisposedException("WebRequest.SendWebRequest: the request was disposed");
    if (m_Sent) throw System::InvalidOperationException("WebRequest.SendWebRequest: the request has already been sent");
    // For an object not owned by a shared_ptr this gives null, which allows a clear error below.
    std::shared_ptr<WebRequest> self = weak_from_this().lock();
    if (!self)
        throw System::InvalidOperationException("WebRequest.SendWebRequest: a request must be owned by a std::shared_ptr");
    // Set before anything can fail, so a request whose start failed can't be sent a second time.
    m_Sent = true;
    auto operation = std::make_shared<WebRequestAsyncOperation>(self);
    m_Operation = operation;

    // Aborted or failed before sending: nothing goes out, it ends next frame.
    if (m_Done) {
        detail::WebRequestPump::FinishLater(self);
        return operation;
    }
    std::string problem = PrepareTransfer();
    // Empty text from PrepareTransfer also guarantees that m_Transfer and its handle exist, so the
    // test order matters.
    if (problem.empty() && !detail::WebRequestPump::Start(*this, m_Transfer->easy))
        problem = "the transfer could not be started";
    if (!problem.empty()) {
        ReleaseTransfer();
        FinishWith(WebRequestResult::ConnectionError, std::move(problem));
        // A failed start is reported through the operation instead of an exception. Finishing
        // later lets the caller receive the operation before it completes.
        detail::WebRequestPump::FinishLater(self);
    }
    return operation;
}

// Returns empty text on success, otherwise the reason. An early return may leave a partly built
// m_Transfer, which SendWebRequest releases.
std::string WebRequest::PrepareTransfer() {
    if (m_Url.empty()) return "the URL is empty";
    m_Transfer = std::make_unique<Transfer>();
    CURL* easy = curl_easy_init();
    if (!easy) return "the transfer could not be created";
    // Stored at once so that the early returns below don't leak the handle.
    m_Transfer->easy = easy;

    // Lets code that holds only the easy handle find its request again.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_Transfer->errorBuffer);
    // Keeps libcurl from using signals for timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_setopt(easy, CURLOPT_URL, m_Url.c_str()) != CURLE_OK) return "the URL is not usable: " + m_Url;
    // A URL without a scheme, such as "example.com/a", is fetched over http.
    curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kRedirectProtocols);
    // With a limit of 0 a redirect is itself the answer: a 302 is below 400, so FinishTransfer
    // goes on to complete the content.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, m_RedirectLimit > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(m_RedirectLimit));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, while the peer check above
    // verifies its chain.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        // libcurl copies the path strings, so the lock is needed only while they are passed in.
        std::lock_guard<std::mutex> guard(TrustLock());
        if (!TrustedCaFile().empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, TrustedCaFile().c_str());
            // Without this the default folder would still add the system's anchors to the chosen
            // file.
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        } else if (!AddedCaFile().empty()) {
            // The bundle file gives way to ours; the system's hashed folder
            // (the build's default CA path) still holds every system anchor.
            curl_easy_setopt(easy, CURLOPT_CAINFO, AddedCaFile().c_str());
        }
    }
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(m_TimeoutSeconds));

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferCallbacks::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferCallbacks::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only when this is 0. Without it, an abort asked for
    // inside a step could go unnoticed while no body arrives.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    // An upload handler that is empty or already disposed counts as no body.
    const bool hasBody = m_UploadHandler && !m_UploadHandler->data().empty();
    // A GET that has a body takes the POST route below, with its method name put back.
    const bool plainGet = m_Method == kMethodGet && !hasBody;
    if (m_Method == kMethodHead) {
        // Tells libcurl not to wait for a body. Merely renaming the method to HEAD would leave it
        // expecting one.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (plainGet) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // The body goes out from the handler's bytes, shared with the
        // transfer until it ends.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // This changes only the method name that is sent; the POST option still governs how the
        // body goes out.
        if (m_Method != kMethodPost) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());
        if (hasBody) m_Transfer->body = m_UploadHandler->sharedData();
        const curl_off_t size = hasBody ? static_cast<curl_off_t>(m_Transfer->body->size()) : 0;
        // The size is given explicitly because libcurl would otherwise measure the body as a C
        // string and cut binary data at its first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
        // Set even without a body, as libcurl would otherwise ask its read callback for the data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         hasBody ? static_cast<const void*>(m_Transfer->body->data()) : static_cast<const void*>(""));
        m_ExpectedUpload = static_cast<uint64_t>(size);
    }

    curl_slist* list = nullptr;
    bool hasContentType = false;
    for (const auto& [name, value] : m_RequestHeaders) {
        if (EqualsIgnoreCase(name, "Content-Type")) hasContentType = true;
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    // A type set by the caller wins over the upload handler's. HEAD and a GET without a body need
    // none.
    if (!hasContentType && m_Method != kMethodHead && !plainGet) {
        // The upload's type, or none for a request without a body (libcurl
        // would otherwise label it a form).
        const std::string line = hasBody ? "Content-Type: " + m_UploadHandler->contentType() : std::string("Content-Type:");
        list = curl_slist_append(list, line.c_str());
    }
    // Sends the body at once instead of waiting for "100 Continue".
    list = curl_slist_append(list, "Expect:");
    // libcurl keeps only the pointer, so the list has to stay alive until the handle is cleaned
    // up.
    m_Transfer->headers = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    return {};
}

// ---- transfer callbacks ----

void WebRequest::OnHeaderLine(std::string_view line) {
    // The copy drops the line end and outlives libcurl's buffer.
    const std::string text = Trim(line);
    if (text.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or an interim 1xx): start over.
        m_StatusLine = text;
        m_ResponseHeaders.clear();
        m_ResponseHeaderFields.clear();
        // Bytes of an earlier answer must not count towards this one, and clearing m_SawBody makes
        // OnBody ask for the length again.
        m_DownloadedBytes = 0;
        m_SawBody = false;
        const size_t space = text.find(' ');
        if (space != std::string::npos) {
            long code = 0;
            size_t i = space + 1;
            // Reads digits only, so "HTTP/1.1 404 Not Found" gives 404, and "HTTP/2 204" works
            // without a reason phrase.
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) code = code * 10 + (text[i] - '0');
            m_ResponseCode = code;
        }
        return;
    }
    const size_t colon = text.find(':');
    // Skips the blank line that ends the headers, and lines without a name.
    if (text.empty() || colon == std::string::npos || colon == 0) return;
    std::string name = text.substr(0, colon);
    std::string value = Trim(std::string_view(text).substr(colon + 1));
    // Keeps repeated fields apart, which matters for Set-Cookie, whose values may contain commas.
    // The map below joins them instead: "Vary: A" and then "vary: B" become "A, B" under "Vary".
    m_ResponseHeaderFields.emplace_back(name, value);
    for (auto& [key, existing] : m_ResponseHeaders)
        if (EqualsIgnoreCase(key, name)) {
            existing += ", " + value;
            return;
        }
    m_ResponseHeaders.emplace(std::move(name), std::move(value));
}

bool WebRequest::OnBody(std::span<const uint8_t> chunk) {
    if (m_AbortRequested) return false;
    if (!m_SawBody) {
        m_SawBody = true;
        // libcurl reports -1 when the length is unknown, as with a chunked answer. The handler is
        // then told nothing.
        curl_off_t length = -1;
        if (m_Transfer && curl_easy_getinfo(m_Transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0) {
            m_ExpectedDownload = static_cast<uint64_t>(length);
            if (m_DownloadHandler) m_DownloadHandler->ReceiveContentLength(m_ExpectedDownload);
        }
    }
    m_DownloadedBytes += chunk.size();
    // The operation is held weakly, so progress is simply not reported once nobody keeps it.
    if (std::shared_ptr<WebRequestAsyncOperation> operation = m_Operation.lock())
        operation->SetProgress(std::min(kMaxProgressInFlight, downloadProgress()));
    if (!m_DownloadHandler) return true;
    // Unwanted error bodies are dropped while still returning true. Returning false would turn the
    // HTTP error into a write error.
    if (m_ResponseCode >= 400 && !m_DownloadHandler->WantsErrorBody()) return true;
    try {
        return m_DownloadHandler->ReceiveData(chunk);
    } catch (...) {
        // The exception must not pass through libcurl's C code, so its text is kept for
        // FinishTransfer.
        m_HandlerError = System::DescribeException(std::current_exception());
        return false;
    }
}

bool WebRequest::OnProgress(int64_t downloadTotal, int64_t uploadTotal, int64_t uploadNow) {
    // A total of 0 means not known, so a size learned earlier is kept.
    if (downloadTotal > 0) m_ExpectedDownload = static_cast<uint64_t>(downloadTotal);
    if (uploadTotal > 0) m_ExpectedUpload = static_cast<uint64_t>(uploadTotal);
    if (uploadNow > 0) m_UploadedBytes = static_cast<uint64_t>(uploadNow);
    return !m_AbortRequested;
}

// ---- ending ----

void WebRequest::FinishTransfer(int curlCode) {
    const CURLcode code = static_cast<CURLcode>(curlCode);
    if (m_Transfer && m_Transfer->easy) {
        long status = 0;
        // Transfers without a status, such as file URLs, report 0 and leave m_ResponseCode alone.
        if (curl_easy_getinfo(m_Transfer->easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
            m_ResponseCode = status;
        curl_off_t uploaded = 0;
        if (curl_easy_getinfo(m_Transfer->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK && uploaded > 0)
            m_UploadedBytes = static_cast<uint64_t>(uploaded);
    }
    // Tested first, since an abort otherwise shows up as a libcurl error and would be reported
    // with its text.
    if (m_AbortRequested) {
        FinishWith(WebRequestResult::ConnectionError, kAbortedError);
    } else if (code != CURLE_OK) {
        std::string handlerError = m_DownloadHandler ? m_DownloadHandler->error() : std::string();
        // The handler's own message comes before the text of an exception caught in OnBody.
        if (handlerError.empty()) handlerError = m_HandlerError;
        // Only a write error is blamed on the handler. A connection lost midway stays a
        // ConnectionError even if the handler has an error set.
        if (code == CURLE_WRITE_ERROR && !handlerError.empty()) {
            FinishWith(WebRequestResult::DataProcessingError, std::move(handlerError));
        } else {
            std::string text = curl_easy_strerror(code);
            if (m_Transfer && m_Transfer->errorBuffer[0] != '\0') text += std::string(": ") + m_Transfer->errorBuffer;
            FinishWith(WebRequestResult::ConnectionError, std::move(text));
        }
    } else if (m_ResponseCode >= 400) {
        FinishWith(WebRequestResult::ProtocolError,
                   m_StatusLine.empty() ? "HTTP " + std::to_string(m_ResponseCode) : m_StatusLine);
    } else {
        // Completion can itself fail, for example when a PNG doesn't decode or a file can't be
        // moved, so the handler's error is read only afterwards.
        if (m_DownloadHandler) m_DownloadHandler->CompleteContent();
        if (m_DownloadHandler && !m_DownloadHandler->error().empty()) {
            FinishWith(WebRequestResult::DataProcessingError, m_DownloadHandler->error());
        } else {
            m_Done = true;
            m_Result = WebRequestResult::Success;
            m_Error.clear();
        }
    }
    ReleaseTransfer();
    // Comes last, so that whoever is told of the end finds the final result and no open transfer.
    CompleteOperation();
}

// Records the outcome before the handler drops its content. Freeing the transfer and completing
// the operation are left to the caller, because a request that was never sent has neither.
void WebRequest::FinishWith(WebRequestResult result, std::string error) {
    m_Done = true;
    m_Result = result;
    m_Error = std::move(error);
    if (result != WebRequestResult::Success && m_DownloadHandler) m_DownloadHandler->AbortContent();
}

void WebRequest::CompleteOperation() {
    if (std::shared_ptr<WebRequestAsyncOperation> operation = m_Operation.lock()) operation->Complete();
}

void WebRequest::ReleaseTransfer() {
    m_Transfer.reset();
}

void WebRequest::Abort() {
    KILN_ASSERT_MAIN_THREAD();
    if (m_Done) return;
    if (!m_Sent) {
        // Sending it later only reports the abort.
        FinishWith(WebRequestResult::ConnectionError, kAbortedError);
        return;
    }
    if (detail::WebRequestPump::InPerform()) {
        // Inside libcurl's step: its progress check ends the transfer.
        m_AbortRequested = true;
        return;
    }
    // The pump has to let go of the handle before ReleaseTransfer frees it.
    if (m_Transfer) detail::WebRequestPump::Stop(*this, m_Transfer->easy);
    ReleaseTransfer();
    FinishWith(WebRequestResult::ConnectionError, kAbortedError);
    CompleteOperation();
}

void WebRequest::Dispose() {
    if (m_Disposed) return;
    // A request in flight ends as an abort, so its operation still completes instead of waiting
    // forever.
    if (m_Sent && !m_Done) {
        if (m_Transfer) detail::WebRequestPump::Stop(*this, m_Transfer->easy);
        ReleaseTransfer();
        FinishWith(WebRequestResult::ConnectionError, kAbortedError);
        CompleteOperation();
    }
    m_Disposed = true;
    ReleaseTransfer();
    // The two flags let a handler outlive its request, for instance to read the data later.
    if (m_DisposeDownloadHandler && m_DownloadHandler) m_DownloadHandler->Dispose();
    if (m_DisposeUploadHandler && m_UploadHandler) m_UploadHandler->Dispose();
}

void WebRequest::MarkFailedWithoutSending(std::string error) {
    if (m_Sent) throw System::InvalidOperationException("WebRequest.MarkFailedWithoutSending: the request was sent");
    // Sets m_Done without m_Sent, so a later SendWebRequest sends nothing and ends its operation
    // with this error.
    FinishWith(WebRequestResult::DataProcessingError, std::move(error));
}

} // namespace KilnEngine::Networking
