// HttpHelper: the by-address forms of the kinds that only go by URL.

#include "client/networking/HttpHelper.h"

namespace Networking {

namespace {

// Both parts are needed. A host without an address, or the reverse, counts as no address, and the
// request goes by URL.
bool HasAddress(const std::string& host, const std::string& ip) {
    return !host.empty() && !ip.empty();
}

} // namespace

// The check comes before the callback is moved and before anything is sent. Empty host and ip, the
// pair a failed resolution gives in ResolveThen, is the accepted case and goes by URL.
void HttpHelper::GetBytesByIp(const std::string& url, const std::string& host, const std::string& ip,
                              HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    if (HasAddress(host, ip)) ThrowNotSupportedByIp("GetBytesByIp", url);
    GetBytesByUrl(url, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
}

// The host is still handed to GetFileByUrl here, as GetFile does. It can be filled even on this
// path, when only the address is empty.
void HttpHelper::GetFileByIp(const std::string& url, const std::string& host, const std::string& ip,
                             const std::string& path, HttpCallback callback, int32_t requestTimeoutMillis,
                             int32_t readWriteTimeoutMillis) {
    if (HasAddress(host, ip)) ThrowNotSupportedByIp("GetFileByIp", url);
    GetFileByUrl(url, path, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis, host);
}

// Beyond the check, host and ip are dropped: the texture request sees only the URL and the path.
void HttpHelper::GetTextureByIp(const std::string& url, const std::string& host, const std::string& ip,
                                const std::string& path, HttpCallback callback, int32_t requestTimeoutMillis,
                                int32_t readWriteTimeoutMillis) {
    if (HasAddress(host, ip)) ThrowNotSupportedByIp("GetTextureByIp", url);
    GetTextureByUrl(url, path, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
}

// The body goes on by reference to PostByUrl, with no copy made here.
void HttpHelper::PostByIp(const std::string& url, const std::string& host, const std::string& ip,
                          const std::string& data, HttpCallback callback, int32_t requestTimeoutMillis,
                          int32_t readWriteTimeoutMillis) {
    if (HasAddress(host, ip)) ThrowNotSupportedByIp("PostByIp", url);
    PostByUrl(url, data, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
}

// As with PostByIp, the buffer is passed on uncopied, so the caller's vector must live at least
// until this returns.
void HttpHelper::UploadBytesByIp(const std::string& url, const std::string& host, const std::string& ip,
                                 const std::vector<uint8_t>& data, HttpCallback callback,
                                 int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    if (HasAddress(host, ip)) ThrowNotSupportedByIp("UploadBytesByIp", url);
    UploadBytesByUrl(url, data, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
}

// Uses the same check as the other kinds, so a host and address given together are refused here
// too.
void HttpHelper::UploadFileByIp(const std::string& url, const std::string& host, const std::string& ip,
                                const std::string& path, HttpCallback callback, int32_t requestTimeoutMillis,
                                int32_t readWriteTimeoutMillis) {
    if (HasAddress(host, ip)) ThrowNotSupportedByIp("UploadFileByIp", url);
    UploadFileByUrl(url, path, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
}

} // namespace Networking
