#pragma once
// DevServer: the development content server the demo and the tests run the
// client against. HTTP/1.1 on a loopback address only, one thread per
// connection (keep-alive), serving:
//
//   GET/HEAD <any file path>     the root folder's tree (StaticFiles), with
//                                byte ranges (206 + Content-Range, 416)
//   GET  /time                   {"unixtime": N}, the time server
//   GET/POST <report path>       a telemetry report: counted, answered 200
//   GET  /telemetry/count        {"count": N}, the reports counted so far
//
// The remote layout ("client/<branch>/<platform>/...", the upgrade records
// "client/apps/<channel>.json") is just the folder tree the caller lays out.
// More routes (exact path, per method; GET also answers HEAD) can be added
// before Start; a route replaces a built-in one of the same method and path.
//
// Requests are bounded (head 16 KiB, body 1 MiB, idle connections closed
// after the idle time-out) and never crash the server: a bad request gets
// its 4xx and the connection is closed. A request announcing its body with
// "Expect: 100-continue" gets "100 Continue" before the body is read (any
// other expectation: 417). Stop wakes every thread, closes every connection
// and joins them; it is safe from any thread but a handler's.
//
// With TLS settings the server speaks HTTPS only (TLS 1.2 and later); a
// route may delay its answer or drop the connection unanswered
// (HttpResponse::delayMillis, drop).

#include "app/devserver/HttpRequest.h"
#include "app/devserver/HttpResponse.h"
#include "app/devserver/ServerConnection.h"
#include "app/devserver/StaticFiles.h"
#include "app/devserver/TlsIdentity.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

namespace App::DevServer {

struct DevServerSettings {
    static constexpr const char* kDefaultHost = "127.0.0.1";
    static constexpr const char* kDefaultReportPath = "/telemetry/report";
    static constexpr int kDefaultIdleTimeoutMillis = 30000;
    static constexpr size_t kDefaultMaxConnections = 128;

    std::filesystem::path root;
    std::string host = kDefaultHost;     // a loopback IPv4 address
    uint16_t port = 0;                   // 0: the system picks one
    std::string reportPath = kDefaultReportPath;
    std::ostream* log = nullptr;         // one line per request when set
    int idleTimeoutMillis = kDefaultIdleTimeoutMillis;
    size_t maxConnections = kDefaultMaxConnections;
    std::optional<TlsFiles> tls;         // set: HTTPS with these files
};

class DevServer {
public:
    static constexpr const char* kTimePath = "/time";
    static constexpr const char* kTelemetryCountPath = "/telemetry/count";
    static constexpr size_t kMaxHeadBytes = 16 * 1024;
    static constexpr size_t kMaxBodyBytes = 1024 * 1024;
    static constexpr size_t kFileChunkBytes = 64 * 1024;
    static constexpr int kSendTimeoutMillis = 30000;
    static constexpr int kListenBacklog = 128;

    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    // Throws System::ArgumentException for a root that is not a folder or a
    // host that is not a loopback IPv4 address.
    explicit DevServer(DevServerSettings settings);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Before Start only (System::InvalidOperationException after).
    void Route(const std::string& method, const std::string& path, Handler handler);

    // Binds, listens and starts accepting. Throws System::IOException naming
    // the address and the reason ("Address already in use"), or the TLS file
    // that does not load.
    void Start();
    void Stop();

    bool Running() const noexcept { return m_Running.load(); }
    uint16_t Port() const noexcept { return m_Port.load(); }
    // "http://127.0.0.1:PORT", or "https://..." with TLS
    std::string Url() const;
    int64_t TelemetryCount() const noexcept { return m_TelemetryCount.load(); }
    int64_t RequestCount() const noexcept { return m_RequestCount.load(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void AcceptLoop();
    void Serve(int fd);
    // false: the connection must close.
    bool Answer(ServerConnection& connection, const HttpRequest& request);
    bool SendFile(ServerConnection& connection, const HttpRequest& request, bool keepAlive, int& status,
                  uint64_t& bytes);
    bool Send(ServerConnection& connection, std::string_view data);
    bool SendError(ServerConnection& connection, int status, const std::string& why);
    void Log(const HttpRequest* request, int status, uint64_t bytes, const std::string& note = {});
    void ReapWorkers(bool all);

    DevServerSettings m_Settings;
    StaticFiles m_Files;
    std::map<std::pair<std::string, std::string>, Handler> m_Routes; // (method, path)

    std::shared_ptr<SSL_CTX> m_Tls;
    int m_ListenFd = -1;
    int m_WakeRead = -1;
    int m_WakeWrite = -1;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Stopping{false};
    std::atomic<uint16_t> m_Port{0};
    std::atomic<int64_t> m_TelemetryCount{0};
    std::atomic<int64_t> m_RequestCount{0};
    std::thread m_AcceptThread;

    std::mutex m_WorkersLock; // guards m_Workers
    std::list<Worker> m_Workers;
    std::mutex m_LogLock;     // guards writes to m_Settings.log
    std::mutex m_StopLock;    // one Stop at a time
};

} // namespace App::DevServer
