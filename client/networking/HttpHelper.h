#pragma once
// Networking::HttpHelper: the client's static entry point for single HTTP
// exchanges. Every request operation takes a URL, a callback and two
// time-outs in milliseconds (to the response, and for reading/writing) and
// ends in exactly one call of the callback with an HttpResult; failures are
// fields of the result. The callback may be empty: the request still runs.
//
// Three forms per kind:
// - plain (GetText, ..., Report): with httpDnsMode off straight to the
//   by-URL form; on, the URL's host is resolved through the HTTP-DNS service
//   first (answered inside the call when cached) and the first address goes
//   to the by-address form (text, report) or, for kinds that have no
//   by-address request, to the by-URL form;
// - by URL (...ByUrl): a routine of KWRManager on the main loop, one attempt;
//   StatusCode stays -1;
// - by address (...ByIp): the platform HTTP client sends to the address with
//   the host name in the Host header (HTTPS: to the address, TLS checking the
//   host name), the result comes back through DelegateManager; the first of
//   response, failure and time-out delivers.
//
// Main thread only.

#include "client/httpdns/HttpDnsResult.h"
#include "client/httpdns/IHttpDnsService.h"
#include "client/networking/HttpResult.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Manager {
class KWRManager;
class ReportManager;
}

namespace Networking {

class HttpHelper {
public:
    static constexpr const char* TypeName = "Networking.HttpHelper";

    using HttpCallback = System::Action<const HttpResult&>;
    using HttpDnsResultsCallback = System::Action<std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>>>;

    // Simultaneous connections per host of the platform HTTP client.
    static constexpr int kConnectionLimitPerHost = 512;
    // Floors of the by-address forms (milliseconds).
    static constexpr int32_t kTextRequestTimeoutFloorMillis = 4000;
    static constexpr int32_t kTextReadWriteTimeoutFloorMillis = 7000;
    static constexpr int32_t kReportRequestTimeoutFloorMillis = 2000;
    static constexpr int32_t kReportReadWriteTimeoutFloorMillis = 4000;

    static constexpr const char* kTryGetHostError = "HttpHelper.TryGetHost, url:{0}, Exception:{1}";
    static constexpr const char* kTimeoutError = "Reponse time out:{0}ms, url:{1}, host:{2}, ip:{3}";
    static constexpr const char* kGetTextureFailed = "GetTexture Failed.";
    static constexpr const char* kUploadBytesFailed = "Upload Bytes Failed.";
    static constexpr const char* kUploadFileFailed = "Upload File Failed.";
    static constexpr const char* kNotSupportedByIp = "HttpHelper.{0}, requests by address are not supported, url:{1}";
    static constexpr const char* kResolveError = "resolve error";
    static constexpr const char* kNoValidHostError = "Bad argument, Could not resolve host, urls:";
    static constexpr const char* kNoUrlsError = "Bad argument, no urls";
    static constexpr const char* kNoDnsServiceError = "HttpHelper: no HTTP-DNS service";
    static constexpr const char* kMultiUrlFormat = "{0}/{1}?time={2}";

    // --- plain forms ---
    static void GetText(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                        int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void Get(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                    int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void GetBytes(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                         int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void GetFile(const std::string& url, const std::string& path, HttpCallback callback,
                        int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void GetTexture(const std::string& url, const std::string& path, HttpCallback callback,
                           int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void Post(const std::string& url, const std::string& data, HttpCallback callback,
                     int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void UploadBytes(const std::string& url, const std::vector<uint8_t>& data, HttpCallback callback,
                            int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void UploadFile(const std::string& url, const std::string& path, HttpCallback callback,
                           int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void Report(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                       int32_t readWriteTimeoutMillis, bool httpDnsMode);

    // --- by URL ---
    // `host` only labels the result (empty: the URL's own host).
    static void GetTextByUrl(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                             int32_t readWriteTimeoutMillis, const std::string& host = {});
    static void GetByUrl(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                         int32_t readWriteTimeoutMillis);
    static void GetBytesByUrl(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                              int32_t readWriteTimeoutMillis);
    static void GetFileByUrl(const std::string& url, const std::string& path, HttpCallback callback,
                             int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                             const std::string& host = {});
    // The path is not used.
    static void GetTextureByUrl(const std::string& url, const std::string& path, HttpCallback callback,
                                int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                                const std::string& host = {});
    static void PostByUrl(const std::string& url, const std::string& data, HttpCallback callback,
                          int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    static void UploadBytesByUrl(const std::string& url, const std::vector<uint8_t>& data, HttpCallback callback,
                                 int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    static void UploadFileByUrl(const std::string& url, const std::string& path, HttpCallback callback,
                                int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    static void ReportByUrl(const std::string& url, HttpCallback callback, int32_t requestTimeoutMillis,
                            int32_t readWriteTimeoutMillis);

    // --- by address ---
    static void GetTextByIp(const std::string& url, const std::string& host, const std::string& ip,
                            HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    static void GetByIp(const std::string& url, const std::string& host, const std::string& ip, HttpCallback callback,
                        int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    static void ReportByIp(const std::string& url, const std::string& host, const std::string& ip,
                           HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    // The kinds without a by-address request: with a host and an address
    // they raise System::NotImplementedException to the caller (the plain
    // forms never send them there); otherwise the by-URL form.
    static void GetBytesByIp(const std::string& url, const std::string& host, const std::string& ip,
                             HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    static void GetFileByIp(const std::string& url, const std::string& host, const std::string& ip,
                            const std::string& path, HttpCallback callback, int32_t requestTimeoutMillis,
                            int32_t readWriteTimeoutMillis);
    static void GetTextureByIp(const std::string& url, const std::string& host, const std::string& ip,
                               const std::string& path, HttpCallback callback, int32_t requestTimeoutMillis,
                               int32_t readWriteTimeoutMillis);
    static void PostByIp(const std::string& url, const std::string& host, const std::string& ip,
                         const std::string& data, HttpCallback callback, int32_t requestTimeoutMillis,
                         int32_t readWriteTimeoutMillis);
    static void UploadBytesByIp(const std::string& url, const std::string& host, const std::string& ip,
                                const std::vector<uint8_t>& data, HttpCallback callback,
                                int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    static void UploadFileByIp(const std::string& url, const std::string& host, const std::string& ip,
                               const std::string& path, HttpCallback callback, int32_t requestTimeoutMillis,
                               int32_t readWriteTimeoutMillis);
    // A text request to a caller-chosen address, no resolution and no floors.
    static void GetTextExtra(const std::string& url, const std::string& extraIp, HttpCallback callback,
                             int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);

    // --- several addresses of one file ---
    // "{address}/{virtualPath}?time={utc seconds}" per address (one time for
    // all), then as the overload with URLs.
    static void GetTextParallel(const std::vector<std::string>& webAddr, const std::string& virtualPath,
                                HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                                bool httpDnsMode);
    // All at once: GetTextByIps with httpDnsMode on, else GetTextByUrls.
    static void GetTextParallel(const std::vector<std::string>& urls, HttpCallback callback,
                                int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode);
    static void GetTextSerial(const std::vector<std::string>& webAddr, const std::string& virtualPath,
                              HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                              bool httpDnsMode);
    // One after another with GetText until one succeeds; else the last
    // failure. Index is the answering URL's position.
    static void GetTextSerial(const std::vector<std::string>& urls, HttpCallback callback,
                              int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode);
    // All at once by URL: the first success, or the failure that arrived last.
    static void GetTextByUrls(const std::vector<std::string>& urls, HttpCallback callback,
                              int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);
    // All at once, each host resolved first, then by address; URLs without a
    // readable host take no part.
    static void GetTextByIps(const std::vector<std::string>& urls, HttpCallback callback,
                             int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis);

    // --- host resolution ---
    static void ResolveHost(const std::string& host, CustomSdk::HttpDnsResultCallback callback, bool isForced = false);
    static void ResolveUrl(const std::string& url, CustomSdk::HttpDnsResultCallback callback, bool isForced = false);
    // One result per URL, in order, in one callback once all are in; none
    // for an empty list.
    static void ResolveUrls(const std::vector<std::string>& urls, HttpDnsResultsCallback callback,
                            bool isForced = false);
    static void SetPreResolveHosts(const std::vector<std::string>& urls);
    // Initialises and configures the chosen service from the configuration.
    static void InitHttpDns();
    // The Android service in HTTP-DNS mode, else the system resolver's; chosen
    // once (a later change of the mode does not change it).
    static std::shared_ptr<CustomSdk::IHttpDnsService> HttpDnsService();
    // Puts a service of the caller's in place of the chosen one (tests, or a
    // host with a resolution source of its own); null chooses again on next use.
    static void SetHttpDnsService(std::shared_ptr<CustomSdk::IHttpDnsService> service);

    // --- helpers ---
    // The host of an absolute URL; false with the error text (also handed to
    // the telemetry's catch log) for an empty, relative or malformed URL.
    static bool TryGetHost(const std::string& url, std::string& host, std::string& err);
    // Four dot-separated numbers 0-255, one to three digits each (leading
    // zeros allowed below 200), and nothing else.
    static bool IsIpV4(std::string_view addr);
    // The by-address request URL: every occurrence of the host text replaced
    // by the address (plain, case-sensitive), IPv6 addresses in brackets.
    // Unchanged when the host or the address is empty.
    static std::string GetRequestUrl(const std::string& url, const std::string& host, const std::string& ip);

    // The telemetry component and the web-request component, each fetched
    // again when the kept one was destroyed.
    static KilnEngine::Ref<Manager::ReportManager> ReportMgr();
    static KilnEngine::Ref<Manager::KWRManager> KwrMgr();

    // Forgets the kept components and services and the first-use set-up.
    static void ResetForTests();

private:
    static void SendByIp(const std::string& url, const std::string& host, const std::string& ip,
                         HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                         bool needReport);
    // First use: raises the platform client's per-host connection limit.
    static void EnsureSetUp();
    // The start of every by-URL request: the first-use set-up, then the
    // web-request component, or null once the callback has the failure.
    static KilnEngine::Ref<Manager::KWRManager> StartByUrl(const std::string& url, const HttpCallback& callback);
    static void ForgetKwrMgr();
    static void ForgetHttpDnsService();
    // Position and host of every URL whose host can be read.
    static std::vector<std::pair<int32_t, std::string>> GetValidHosts(const std::vector<std::string>& urls);
    static std::vector<std::string> BuildUrls(const std::vector<std::string>& webAddr, const std::string& virtualPath);
    [[noreturn]] static void ThrowNotSupportedByIp(const char* operation, const std::string& url);
};

} // namespace Networking
