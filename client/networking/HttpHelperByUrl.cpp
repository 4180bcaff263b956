// HttpHelper: requests by URL, each one attempt of a KWRManager routine on
// the main loop. StatusCode stays -1 on this road.

#include "client/networking/HttpHelper.h"

#include "client/web/KWRManager.h"
#include "foundation/manager/ManagerBuilder.h"

#include "kiln/engine/Time.h"
#include "kiln/engine/net/DownloadHandler.h"
#include "kiln/engine/net/WebRequest.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Networking {

namespace {

using KilnEngine::Networking::WebRequest;
using KilnEngine::Networking::WebRequestResult;

// One attempt, no pause: the caller decides about retries.
constexpr int kSingleAttempt = 1;
constexpr int kNoRetryPause = 0;
constexpr const char* kOctetStream = "application/octet-stream";
// Serves two cases: the manager could not be had, or it finished with a null request.
constexpr const char* kNoRequestError = "HttpHelper: the web request could not be made";

// Kept between requests and filled by KwrMgr on demand; ForgetKwrMgr empties it.
KilnEngine::Ref<Manager::KWRManager> s_KwrMgr;

// A null request counts as a failure, so code that runs after a true result may use the pointer
// without a check.
bool Succeeded(const std::shared_ptr<WebRequest>& request) {
    return request && request->result() == WebRequestResult::Success;
}

std::string ErrorOf(const std::shared_ptr<WebRequest>& request) {
    return request ? request->error() : std::string(kNoRequestError);
}

// The body as bytes and text, on success only.
void TakeBody(const std::shared_ptr<WebRequest>& request, HttpResult& ret) {
    // Needs a non-null request; RequestResult calls this only after Succeeded. Without a handler
    // the result stays OK, with Data and Text left as they were.
    std::shared_ptr<KilnEngine::Networking::DownloadHandler> handler = request->downloadHandler();
    if (!handler) return;
    ret.Data = handler->data();
    ret.Text = handler->text();
}

// Gives an empty string when the URL has no readable host. The error text is dropped here, but
// TryGetHost has logged it.
std::string HostOf(const std::string& url) {
    std::string host;
    std::string err;
    HttpHelper::TryGetHost(url, host, err);
    return host;
}

// A given label wins and the URL is not parsed at all, so a malformed URL adds no log entry in
// that case.
std::string LabelHost(const std::string& url, const std::string& host) {
    return host.empty() ? HostOf(url) : host;
}

void Deliver(const HttpHelper::HttpCallback& callback, const HttpResult& ret) {
    // Callers may pass an empty callback; the request has run all the same and its result is
    // dropped.
    if (callback) callback(ret);
}

int32_t ElapsedMillis(double startSeconds) {
    const double elapsed = (KilnEngine::Time::realtimeSinceStartupAsDouble() - startSeconds) * 1000.0;
    // Rounds down, so 1.2345 seconds become 1234 ms. The clamp comes before the cast because
    // converting a double outside the int32_t range is undefined behaviour.
    return static_cast<int32_t>(std::clamp(std::floor(elapsed), 0.0, static_cast<double>(INT32_MAX)));
}

// Take copies the response into Data and Text; Skip leaves them alone, for forms whose caller
// needs only the outcome or a file path.
enum class Body { Skip, Take };

// What every finished web request reports; the body on success only when asked.
HttpResult RequestResult(const std::shared_ptr<WebRequest>& request, const std::string& url, Body body) {
    HttpResult ret;
    ret.OK = Succeeded(request);
    // Copied on success as well as on failure, so OK is the field that tells the two apart, not an
    // empty Err.
    ret.Err = ErrorOf(request);
    if (ret.OK && body == Body::Take) TakeBody(request, ret);
    ret.Url = url;
    return ret;
}

// A finished web request's result: the shared fields, then `more` adds the
// form's own before the caller gets it.
template <class More>
Manager::KWRManager::RequestCallback RequestDone(HttpHelper::HttpCallback callback, std::string url, Body body,
                                                 More more) {
    // The closure owns the callback and the URL, since it runs after the starting function has
    // returned and its arguments are gone.
    return [callback = std::move(callback), url = std::move(url), body,
            more = std::move(more)](std::shared_ptr<WebRequest> request) {
        HttpResult ret = RequestResult(request, url, body);
        // Runs after the shared fields and the body are set, so `more` can build on them, as the
        // text form does when it takes Size from Data. It runs for failures too.
        more(ret);
        Deliver(callback, ret);
    };
}

// Used by GetBytesByUrl, whose results therefore carry no Size, DurationMillis or Host of their
// own.
void NothingMore(HttpResult&) {}

// Uploads only say whether they went through; a failure carries the given text.
Manager::KWRManager::UploadCallback UploadDone(HttpHelper::HttpCallback callback, std::string url,
                                               const char* failure) {
    // `failure` is kept as a bare pointer until the upload ends, so it must point to text that
    // lives that long; the callers pass static constants.
    return [callback = std::move(callback), url = std::move(url), failure](bool ok) {
        HttpResult ret;
        ret.OK = ok;
        if (!ok) ret.Err = failure;
        ret.Url = url;
        ret.Host = HostOf(url);
        Deliver(callback, ret);
    };
}

} // namespace

KilnEngine::Ref<Manager::KWRManager> HttpHelper::KwrMgr() {
    // Tested on each call rather than once, so that a destroyed component is replaced before it is
    // handed out.
    if (!s_KwrMgr) s_KwrMgr = ManagerBuilder::Get<Manager::KWRManager>();
    return s_KwrMgr;
}

void HttpHelper::ForgetKwrMgr() {
    s_KwrMgr = nullptr;
}

// Takes the callback by reference so that the caller still owns it and can move it into the
// request afterwards. A null return means the callback has already had its result: the caller must
// return at once, or it would be called twice.
KilnEngine::Ref<Manager::KWRManager> HttpHelper::StartByUrl(const std::string& url, const HttpCallback& callback) {
    EnsureSetUp();
    KilnEngine::Ref<Manager::KWRManager> manager = KwrMgr();
    if (manager) return manager;
    // A manager that can't be had still owes the caller a result.
    HttpResult ret;
    ret.Url = url;
    ret.Err = kNoRequestError;
    Deliver(callback, ret);
    return nullptr;
}

void HttpHelper::GetTextByUrl(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                              int32_t readWriteTimeoutMillis, const std::string& host) {
    KilnEngine::Ref<Manager::KWRManager> manager = StartByUrl(url, callback);
    if (!manager) return;
    // Read before the request is handed over, so the reported duration includes any time it waits
    // in the manager.
    const double start = KilnEngine::Time::realtimeSinceStartupAsDouble();
    // Captures copies, because this runs when the request finishes, long after the reference
    // parameters have ended.
    auto more = [url, host, start](HttpResult& ret) {
        // RequestResult has filled Data by now. A failed request took no body, so its size comes
        // out as 0.
        ret.Size = static_cast<int32_t>(std::min<size_t>(ret.Data.size(), INT32_MAX));
        ret.DurationMillis = ElapsedMillis(start);
        ret.Host = LabelHost(url, host);
    };
    // Moving the callback is fine only now that StartByUrl, which also needs it, is done.
    manager->Get(url, RequestDone(std::move(callback), url, Body::Take, std::move(more)), requestTimeoutMillis,
                 readWriteTimeoutMillis, kSingleAttempt, kNoRetryPause);
}

void HttpHelper::GetByUrl(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                          int32_t readWriteTimeoutMillis) {
    // No label is passed, so the result's host is read from the URL.
    GetTextByUrl(url, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
}

void HttpHelper::GetBytesByUrl(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                               int32_t readWriteTimeoutMillis) {
    KilnEngine::Ref<Manager::KWRManager> manager = StartByUrl(url, callback);
    if (!manager) return;
    manager->Get(url, RequestDone(std::move(callback), url, Body::Take, NothingMore), requestTimeoutMillis,
                 readWriteTimeoutMillis, kSingleAttempt, kNoRetryPause);
}

void HttpHelper::GetFileByUrl(const std::string& url, const std::string& path, HttpCallback callback,
                              int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, const std::string& host) {
    KilnEngine::Ref<Manager::KWRManager> manager = StartByUrl(url, callback);
    if (!manager) return;
    // FilePath is set whether or not the download worked, so a path in the result does not prove
    // that there is a file; check OK first.
    auto more = [url, path, host](HttpResult& ret) {
        ret.FilePath = path;
        ret.Host = LabelHost(url, host);
    };
    // The body is not copied into the result; the caller gets the path instead.
    manager->DownloadFile(url, path, RequestDone(std::move(callback), url, Body::Skip, std::move(more)),
                          requestTimeoutMillis, readWriteTimeoutMillis, kSingleAttempt, kNoRetryPause);
}

void HttpHelper::GetTextureByUrl(const std::string& url, const std::string&, HttpCallback callback,
                                 int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                                 const std::string& host) {
    KilnEngine::Ref<Manager::KWRManager> manager = StartByUrl(url, callback);
    if (!manager) return;
    // This completion hands over a texture and not a web request, so RequestDone does not fit and
    // the result is put together here. A null texture is the only sign of failure, hence the fixed
    // error text.
    manager->GetTexture(
        url,
        [callback, url, host](KilnEngine::Ref<KilnEngine::Texture2D> texture) {
            HttpResult ret;
            ret.OK = static_cast<bool>(texture);
            ret.Tex2D = texture;
            if (!ret.OK) ret.Err = kGetTextureFailed;
            ret.Url = url;
            ret.Host = LabelHost(url, host);
            Deliver(callback, ret);
        },
        requestTimeoutMillis, readWriteTimeoutMillis, kSingleAttempt, kNoRetryPause);
}

void HttpHelper::PostByUrl(const std::string& url, const std::string& data, HttpCallback callback,
                           int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    KilnEngine::Ref<Manager::KWRManager> manager = StartByUrl(url, callback);
    if (!manager) return;
    // The host is read when the request finishes, so an unreadable one costs only the label and
    // does not stop the request.
    auto more = [url](HttpResult& ret) { ret.Host = HostOf(url); };
    // Take, because the server's answer to a post is part of the result.
    manager->Post(url, data, RequestDone(std::move(callback), url, Body::Take, std::move(more)), requestTimeoutMillis,
                  readWriteTimeoutMillis, kSingleAttempt, kNoRetryPause);
}

void HttpHelper::UploadBytesByUrl(const std::string& url, const std::vector<uint8_t>& data, HttpCallback callback,
                                  int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    KilnEngine::Ref<Manager::KWRManager> manager = StartByUrl(url, callback);
    if (!manager) return;
    // The completion gets only a bool, so the result has no response body, and its error text is
    // the constant chosen here.
    manager->Upload(url, data, UploadDone(std::move(callback), url, kUploadBytesFailed), kOctetStream,
                    requestTimeoutMillis, readWriteTimeoutMillis, kSingleAttempt, kNoRetryPause);
}

void HttpHelper::UploadFileByUrl(const std::string& url, const std::string& path, HttpCallback callback,
                                 int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    KilnEngine::Ref<Manager::KWRManager> manager = StartByUrl(url, callback);
    if (!manager) return;
    // Same completion as for bytes, but the path is handed to the manager, so the file is not read
    // here.
    manager->UploadFile(url, path, UploadDone(std::move(callback), url, kUploadFileFailed), kOctetStream,
                        requestTimeoutMillis, readWriteTimeoutMillis, kSingleAttempt, kNoRetryPause);
}

void HttpHelper::ReportByUrl(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                             int32_t readWriteTimeoutMillis) {
    KilnEngine::Ref<Manager::KWRManager> manager = StartByUrl(url, callback);
    if (!manager) return;
    auto more = [url](HttpResult& ret) { ret.Host = HostOf(url); };
    // A plain GET whose answer is skipped: the caller learns whether it went through, not what
    // came back. ReportByIp also ends here when the host or the address is empty.
    manager->Get(url, RequestDone(std::move(callback), url, Body::Skip, std::move(more)), requestTimeoutMillis,
                 readWriteTimeoutMillis, kSingleAttempt, kNoRetryPause);
}

} // namespace Networking
