// HttpHelper: the plain forms. With HTTP-DNS off a request goes by URL; on,
// the URL's host is resolved first and the request goes to the first
// address (text and report), or by URL for the kinds that have no request
// by address, the resolution time counted in either case.

#include "client/networking/HttpHelper.h"

#include <functional>
#include <memory>
#include <utility>

namespace Networking {

namespace {

// What to do once the host is resolved: host and address are empty when
// the resolution failed; `deliver` adds the resolution time and calls back.
using Continue = std::function<void(const std::string& host, const std::string& ip, HttpHelper::HttpCallback deliver)>;

// Two ways out. If the URL has no host, the callback gets a failure at once and next never runs.
// Otherwise next runs when the resolution is answered, even if it failed, so the request itself is
// still made.
void ResolveThen(const std::string& url, const HttpHelper::HttpCallback& callback, Continue next) {
    std::string host;
    std::string err;
    if (!HttpHelper::TryGetHost(url, host, err)) {
        HttpResult ret;
        ret.OK = false;
        ret.Err = err;
        ret.Url = url;
        if (callback) callback(ret);
        return;
    }
    HttpHelper::ResolveHost(
        host,
        [host, callback, next = std::move(next)](std::shared_ptr<CustomSdk::HttpDnsResult> resolved) {
            // An OK answer with an empty address list counts as not found, which keeps the front()
            // call below valid.
            const bool found = resolved && resolved->OK && !resolved->Ips.empty();
            const int32_t resolveMillis = resolved ? resolved->DurationMillis : 0;
            // The resolution record may be a shared cache entry: it is only read.
            HttpHelper::HttpCallback deliver = [callback, resolveMillis](const HttpResult& result) {
                HttpResult ret = result;
                // Adds to the request's own time instead of replacing it: 30 ms of resolving and
                // 120 ms of request give 150. Callers of next must use deliver, not the original
                // callback, or this part is lost.
                ret.DurationMillis += resolveMillis;
                if (callback) callback(ret);
            };
            // Host and address are passed either both filled or both empty, never one without the
            // other.
            next(found ? host : std::string(), found ? resolved->Ips.front() : std::string(), std::move(deliver));
        },
        false);
}

} // namespace

// With HTTP-DNS on, even a failed resolution goes through GetTextByIp, with an empty host and
// address. GetTextSerial also sends each of its attempts through here.
void HttpHelper::GetText(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                         int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (!httpDnsMode) {
        GetTextByUrl(url, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    // The callback is copied into ResolveThen's closures, and the lambda holds its own url,
    // because the request may start after this method has returned.
    ResolveThen(url, callback, [url, requestTimeoutMillis, readWriteTimeoutMillis](const std::string& host,
                                                                                   const std::string& ip,
                                                                                   HttpCallback deliver) {
        GetTextByIp(url, host, ip, std::move(deliver), requestTimeoutMillis, readWriteTimeoutMillis);
    });
}

// Same request as GetText in both modes; a change there changes this one too.
void HttpHelper::Get(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                     int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    GetText(url, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis, httpDnsMode);
}

// Takes the same two paths as GetText but ends in ReportByUrl or ReportByIp.
void HttpHelper::Report(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                        int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (!httpDnsMode) {
        ReportByUrl(url, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    ResolveThen(url, callback, [url, requestTimeoutMillis, readWriteTimeoutMillis](const std::string& host,
                                                                                   const std::string& ip,
                                                                                   HttpCallback deliver) {
        ReportByIp(url, host, ip, std::move(deliver), requestTimeoutMillis, readWriteTimeoutMillis);
    });
}

// The kinds below have no request by address: after the resolution they go
// by URL, so the caller still gets exactly one result.

void HttpHelper::GetBytes(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                          int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (!httpDnsMode) {
        GetBytesByUrl(url, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    // The address is ignored, so resolving changes only two things here: the duration grows by the
    // resolution time, and a URL without a host fails before any request.
    ResolveThen(url, callback, [=](const std::string&, const std::string&, HttpCallback deliver) {
        GetBytesByUrl(url, std::move(deliver), requestTimeoutMillis, readWriteTimeoutMillis);
    });
}

// Differs from the other kinds without a by-address request in that it passes the host on.
void HttpHelper::GetFile(const std::string& url, const std::string& path, HttpCallback callback,
                         int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (!httpDnsMode) {
        GetFileByUrl(url, path, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    // The resolved host goes to GetFileByUrl as its last argument; it is empty when the resolution
    // failed. The plain path above leaves that argument at its default.
    ResolveThen(url, callback, [=](const std::string& host, const std::string&, HttpCallback deliver) {
        GetFileByUrl(url, path, std::move(deliver), requestTimeoutMillis, readWriteTimeoutMillis, host);
    });
}

// The path is copied along with the URL, so both outlive the caller's strings while the host is
// being resolved.
void HttpHelper::GetTexture(const std::string& url, const std::string& path, HttpCallback callback,
                            int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (!httpDnsMode) {
        GetTextureByUrl(url, path, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    ResolveThen(url, callback, [=](const std::string&, const std::string&, HttpCallback deliver) {
        GetTextureByUrl(url, path, std::move(deliver), requestTimeoutMillis, readWriteTimeoutMillis);
    });
}

// With HTTP-DNS on, the request body is copied into the closure, so the caller may change or free
// data as soon as this returns.
void HttpHelper::Post(const std::string& url, const std::string& data, HttpCallback callback,
                      int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (!httpDnsMode) {
        PostByUrl(url, data, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    ResolveThen(url, callback, [=](const std::string&, const std::string&, HttpCallback deliver) {
        PostByUrl(url, data, std::move(deliver), requestTimeoutMillis, readWriteTimeoutMillis);
    });
}

// The plain path passes the caller's buffer straight on, while the HTTP-DNS path first copies all
// of it into the closure. For large uploads that means an extra copy in memory until the
// resolution is answered.
void HttpHelper::UploadBytes(const std::string& url, const std::vector<uint8_t>& data, HttpCallback callback,
                             int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (!httpDnsMode) {
        UploadBytesByUrl(url, data, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    ResolveThen(url, callback, [=](const std::string&, const std::string&, HttpCallback deliver) {
        UploadBytesByUrl(url, data, std::move(deliver), requestTimeoutMillis, readWriteTimeoutMillis);
    });
}

// Only the path is carried through the resolution, not the contents: the file has to stay in place
// after this returns, and changes made to it meanwhile can end up in the upload.
void HttpHelper::UploadFile(const std::string& url, const std::string& path, HttpCallback callback,
                            int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (!httpDnsMode) {
        UploadFileByUrl(url, path, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    ResolveThen(url, callback, [=](const std::string&, const std::string&, HttpCallback deliver) {
        UploadFileByUrl(url, path, std::move(deliver), requestTimeoutMillis, readWriteTimeoutMillis);
    });
}

} // namespace Networking
