/*
 * Runs a small HTTP server on a loopback address, with TLS when set, that answers from a route
 * table first and from files under a root folder otherwise. Start binds the socket and launches
 * AcceptLoop, which gives each connection a thread running Serve; Serve reads requests one after
 * another and hands each to Answer, which calls a handler or SendFile. Stop raises a flag and
 * writes a byte to the wake pipe, whose read end the accept loop polls and each connection is
 * given. Connection threads read the routes without a lock, so routes are fixed while the server
 * runs.
 */
#include "app/devserver/DevServer.h"

#include "app/devserver/ByteRange.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace App::DevServer {

namespace {

constexpr std::string_view kContinueExpectation = "100-continue";
constexpr std::string_view kContinueLine = "HTTP/1.1 100 Continue\r\n\r\n";

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: a byte above 127 is negative where char is signed, and tolower is
        // undefined for such values.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// The loopback address the server may bind, or nullopt.
std::optional<in_addr> LoopbackAddress(const std::string& host) {
    in_addr address{};
    // inet_pton reads numeric addresses only, so the one accepted name is replaced first.
    const std::string text = host == "localhost" ? std::string(DevServerSettings::kDefaultHost) : host;
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    if ((ntohl(address.s_addr) >> 24) != 127) return std::nullopt;
    return address;
}

// Where the request head ends and how long its blank line is.
size_t FindHeadEnd(const std::string& buffer, size_t& separator) {
    const size_t crlf = buffer.find("\r\n\r\n");
    const size_t lf = buffer.find("\n\n");
    // Whichever blank line comes first ends the head: after a head ending in "\n\n", a "\r\n\r\n"
    // inside the body must not count. With neither present the result is npos and `separator`
    // means nothing.
    if (crlf != std::string::npos && (lf == std::string::npos || crlf < lf)) {
        separator = 4;
        return crlf;
    }
    separator = 2;
    return lf;
}

} // namespace

// m_Files takes its root from m_Settings, since the parameter has been moved from by then. This
// relies on m_Settings being declared before m_Files.
DevServer::DevServer(DevServerSettings settings) : m_Settings(std::move(settings)), m_Files(m_Settings.root) {
    if (!LoopbackAddress(m_Settings.host))
        throw System::ArgumentException("DevServer: the host '" + m_Settings.host +
                                        "' is not a loopback IPv4 address (127.x.y.z or localhost)");
    if (m_Settings.reportPath.empty() || m_Settings.reportPath.front() != '/')
        throw System::ArgumentException("DevServer: the report path '" + m_Settings.reportPath +
                                        "' must start with '/'");
    if (m_Settings.idleTimeoutMillis <= 0) m_Settings.idleTimeoutMillis = DevServerSettings::kDefaultIdleTimeoutMillis;
    // A limit of 0 would make AcceptLoop refuse every connection.
    if (m_Settings.maxConnections == 0) m_Settings.maxConnections = DevServerSettings::kDefaultMaxConnections;

    m_Routes[{"GET", kTimePath}] = [](const HttpRequest&, HttpResponse& response) {
        response.SetJson("{\"unixtime\": " + std::to_string(System::Clock::UtcNowSeconds()) + "}");
    };
    m_Routes[{"GET", kTelemetryCountPath}] = [this](const HttpRequest&, HttpResponse& response) {
        response.SetJson("{\"count\": " + std::to_string(m_TelemetryCount.load()) + "}");
    };
    const Handler report = [this](const HttpRequest&, HttpResponse& response) {
        // Handlers run on several connection threads at once, so the count is changed atomically.
        m_TelemetryCount.fetch_add(1);
        response.SetJson("{}");
    };
    // Registered after the fixed paths, so a report path equal to one of them takes over its GET
    // route.
    m_Routes[{"GET", m_Settings.reportPath}] = report;
    m_Routes[{"POST", m_Settings.reportPath}] = report;
}

DevServer::~DevServer() {
    // The threads use the wake pipe until they are joined, so it is closed only after Stop.
    Stop();
    if (m_WakeRead >= 0) ::close(m_WakeRead);
    if (m_WakeWrite >= 0) ::close(m_WakeWrite);
}

// Adds a handler or replaces the one held for the same method and path. To answer HEAD, register
// GET: Answer looks HEAD up as GET and leaves out the body.
void DevServer::Route(const std::string& method, const std::string& path, Handler handler) {
    if (m_Running.load()) throw System::InvalidOperationException("DevServer.Route: the server is already running");
    if (path.empty() || path.front() != '/')
        throw System::ArgumentException("DevServer.Route: the path '" + path + "' must start with '/'");
    m_Routes[{method, path}] = std::move(handler);
}

std::string DevServer::Url() const {
    const std::string host = m_Settings.host == "localhost" ? std::string(DevServerSettings::kDefaultHost) : m_Settings.host;
    return std::string(m_Settings.tls ? "https://" : "http://") + host + ":" + std::to_string(Port());
}

void DevServer::Start() {
    if (m_Running.load()) throw System::InvalidOperationException("DevServer.Start: already running");
    const in_addr address = *LoopbackAddress(m_Settings.host);
    const std::string where =
        std::string(m_Settings.tls ? "https://" : "http://") + m_Settings.host + ":" + std::to_string(m_Settings.port);
    if (m_Settings.tls && !m_Tls) m_Tls = TlsIdentity::ServerContext(*m_Settings.tls);

    if (m_WakeRead < 0) {
        int wake[2];
        // Non-blocking so that the draining loop below ends on an empty pipe instead of hanging in
        // read.
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
            throw System::IOException("DevServer.Start: cannot make the wake pipe: " + ErrnoText(errno));
        m_WakeRead = wake[0];
        m_WakeWrite = wake[1];
    } else {
        char drained[64];
        // The byte from the last Stop is still in the pipe and would end the new accept loop at
        // its first poll.
        while (::read(m_WakeRead, drained, sizeof(drained)) > 0) {
        }
    }

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw System::IOException("DevServer.Start: cannot make a socket: " + ErrnoText(errno));
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr = address;
    bound.sin_port = htons(m_Settings.port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)) != 0 ||
        ::listen(fd, kListenBacklog) != 0) {
        // Saved at once because close may overwrite errno before the message is built.
        const int error = errno;
        ::close(fd);
        throw System::IOException("cannot listen on " + where + ": " + ErrnoText(error));
    }
    socklen_t length = sizeof(bound);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    // With port 0 the system picks a free port, so the real number is read back from the socket.
    m_Port = ntohs(bound.sin_port);
    // AcceptLoop uses the descriptor and the stop flag as soon as it runs, so both are set before
    // the thread starts.
    m_ListenFd = fd;
    m_Stopping = false;
    m_Running = true;
    try {
        m_AcceptThread = std::thread([this] { AcceptLoop(); });
    } catch (const std::system_error& e) {
        // Undone so that Stop finds nothing to join and a later Start can try again.
        m_Running = false;
        ::close(m_ListenFd);
        m_ListenFd = -1;
        throw System::IOException(std::string("DevServer.Start: cannot start the accept thread: ") + e.what());
    }
}

void DevServer::Stop() {
    // A second caller waits here until the first has finished, then finds the server stopped and
    // returns.
    std::lock_guard<std::mutex> guard(m_StopLock);
    if (!m_Running.load()) return;
    // The flag goes up before the byte is written, so a thread woken by the byte already sees it.
    m_Stopping = true;
    const char wake = 'x';
    [[maybe_unused]] const ssize_t written = ::write(m_WakeWrite, &wake, 1);
    // The accept thread ends first: while it runs it could still add a worker after the list was
    // emptied.
    if (m_AcceptThread.joinable()) m_AcceptThread.join();
    ReapWorkers(true);
    ::close(m_ListenFd);
    m_ListenFd = -1;
    // Cleared last, so Start and Route keep refusing until every thread is joined and the socket
    // is closed.
    m_Running = false;
}

// Joins the finished workers, or with `all` every worker, waiting for those still serving. Entries
// are moved to a local list under the lock and joined after its release, so a slow join does not
// hold up other users of the list.
void DevServer::ReapWorkers(bool all) {
    std::list<Worker> finished;
    {
        std::lock_guard<std::mutex> guard(m_WorkersLock);
        for (auto it = m_Workers.begin(); it != m_Workers.end();) {
            if (all || it->done->load()) {
                // Taken before the splice, after which `it` belongs to the other list and would
                // lead the loop there.
                auto next = std::next(it);
                finished.splice(finished.end(), m_Workers, it);
                it = next;
            } else {
                ++it;
            }
        }
    }
    for (Worker& worker : finished) {
        if (worker.thread.joinable()) worker.thread.join();
    }
}

void DevServer::AcceptLoop() {
    pollfd fds[2] = {{m_ListenFd, POLLIN, 0}, {m_WakeRead, POLLIN, 0}};
    while (!m_Stopping.load()) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the listening socket, so a stop wins over a connection that is waiting
        // at the same moment.
        if (fds[1].revents != 0) break;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue; // the peer went away, or out of descriptors for now
        // Heads and bodies go out in separate writes; without this each small
        // answer would wait for the peer's delayed acknowledgement.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // Reaped before the count below, so connections that have ended do not use up the limit.
        // It must also come before the lock, because ReapWorkers takes the same mutex.
        ReapWorkers(false);
        std::lock_guard<std::mutex> guard(m_WorkersLock);
        if (m_Workers.size() >= m_Settings.maxConnections) {
            // Too many at once: refuse this one rather than queue without bound.
            ::close(fd);
            continue;
        }
        // Shared between the thread and its list entry, as the thread may finish before the entry
        // exists.
        auto done = std::make_shared<std::atomic<bool>>(false);
        try {
            std::thread thread([this, fd, done] {
                Serve(fd);
                ::close(fd);
                // The thread's last step, so a worker seen as done can be joined with next to no
                // wait.
                done->store(true);
            });
            m_Workers.push_back(Worker{std::move(thread), done});
        } catch (const std::system_error&) {
            ::close(fd);
        }
    }
}

// Serves one connection until the peer stops, a request fails, Answer declines to go on or the
// server stops. The caller keeps ownership of the descriptor and closes it afterwards.
void DevServer::Serve(int fd) {
    ServerConnection connection(fd, m_WakeRead, m_Tls.get());
    if (!connection.Open(m_Settings.idleTimeoutMillis)) return;
    // Closes the connection on every return below, while the descriptor is still open.
    struct CloseAtEnd {
        ServerConnection& connection;
        ~CloseAtEnd() { connection.Close(); }
    } closeAtEnd{connection};
    // Kept across requests, since one read may bring more than one. If two GETs arrive together,
    // the second stays here after the first is answered and is parsed without another read.
    std::string buffer;
    while (!m_Stopping.load()) {
        size_t separator = 0;
        size_t headEnd = std::string::npos;
        while (true) {
            // Blank lines between requests are allowed.
            size_t skip = 0;
            while (skip < buffer.size() && (buffer[skip] == '\r' || buffer[skip] == '\n')) ++skip;
            buffer.erase(0, skip);
            headEnd = FindHeadEnd(buffer, separator);
            if (headEnd != std::string::npos) break;
            if (buffer.size() > kMaxHeadBytes) {
                SendError(connection, 431, "the request head is longer than " + std::to_string(kMaxHeadBytes) + " bytes");
                return;
            }
            const ReadOutcome outcome = connection.Read(m_Settings.idleTimeoutMillis, buffer);
            if (outcome == ReadOutcome::Data) continue;
            // An idle connection with nothing pending is simply closed; only a head that was begun
            // gets a 408.
            if (outcome == ReadOutcome::TimedOut && !buffer.empty()) SendError(connection, 408, "the request head timed out");
            return;
        }
        // Checked again because a single read can bring both the excess bytes and the blank line,
        // which skips the test inside the loop.
        if (headEnd > kMaxHeadBytes) {
            SendError(connection, 431, "the request head is longer than " + std::to_string(kMaxHeadBytes) + " bytes");
            return;
        }
        HttpRequestHead head = HttpRequestParser::ParseHead(std::string_view(buffer).substr(0, headEnd));
        // headEnd stops before the blank line, so its 2 or 4 bytes go too and the buffer then
        // starts at the body.
        buffer.erase(0, headEnd + separator);
        if (!head.request) {
            Log(nullptr, head.errorStatus, 0, head.error);
            SendError(connection, head.errorStatus, head.error);
            return;
        }
        // Refused on the announced length, before any more of the body is read into memory.
        if (head.contentLength > kMaxBodyBytes) {
            SendError(connection, 413, "request bodies are limited to " + std::to_string(kMaxBodyBytes) + " bytes");
            return;
        }
        if (std::optional<std::string> expect = head.request->Header("Expect")) {
            if (!EqualsIgnoreCase(*expect, kContinueExpectation)) {
                SendError(connection, 417, "only the expectation 100-continue is met here");
                return;
            }
            // A client that sent Expect may hold its body back until this line arrives. When the
            // body is already here in full, none is needed.
            if (buffer.size() < head.contentLength && !Send(connection, kContinueLine)) return;
        }
        while (buffer.size() < head.contentLength) {
            const ReadOutcome outcome = connection.Read(m_Settings.idleTimeoutMillis, buffer);
            if (outcome == ReadOutcome::Data) continue;
            if (outcome == ReadOutcome::TimedOut) SendError(connection, 408, "the request body timed out");
            return;
        }
        HttpRequest& request = *head.request;
        // Exactly the announced length is taken; anything after it is the start of the next
        // request.
        request.body = buffer.substr(0, head.contentLength);
        buffer.erase(0, head.contentLength);
        if (!Answer(connection, request)) return;
    }
}

// Answers one request and returns whether the connection may carry another. Routes come first, so
// a route hides a file of the same path.
bool DevServer::Answer(ServerConnection& connection, const HttpRequest& request) {
    m_RequestCount.fetch_add(1);
    // Once the server is stopping, the response itself announces the close.
    const bool keepAlive = request.KeepAlive() && !m_Stopping.load();
    const bool headOnly = request.method == "HEAD";
    const std::string method = headOnly ? std::string("GET") : request.method;

    if (auto route = m_Routes.find({method, request.path}); route != m_Routes.end()) {
        HttpResponse response;
        try {
            route->second(request, response);
        } catch (const std::exception& e) {
            // Starts afresh, so headers or flags the handler set before it threw do not end up in
            // the 500.
            response = HttpResponse{};
            response.SetText(std::string("the handler failed: ") + e.what() + "\n", 500);
        }
        if (response.delayMillis > 0 && !connection.Pause(response.delayMillis)) return false;
        if (response.drop) {
            Log(&request, 0, 0, "dropped");
            // Returning false makes Serve close the connection without a byte of response.
            return false;
        }
        HttpResponse::Headers headers = response.headers;
        headers.emplace_back("Content-Type", response.contentType);
        headers.emplace_back("Cache-Control", "no-store");
        // The length is that of the full body for HEAD as well, though the body is then left out.
        std::string bytes = HttpResponse::Head(response.status, headers, response.body.size(), keepAlive);
        if (!headOnly) bytes += response.body;
        const bool sent = Send(connection, bytes);
        Log(&request, response.status, headOnly ? 0 : response.body.size());
        return sent && keepAlive;
    }

    // `method` already reads GET for a HEAD request. A POST to a path with only a GET route also
    // lands here.
    if (method != "GET") {
        const std::string body = "only GET and HEAD are served here\n";
        const HttpResponse::Headers headers = {{"Allow", "GET, HEAD"}, {"Content-Type", "text/plain; charset=utf-8"}};
        const bool sent =
            Send(connection, HttpResponse::Head(405, headers, body.size(), keepAlive)) && Send(connection, body);
        Log(&request, 405, body.size());
        return sent && keepAlive;
    }

    int status = 0;
    uint64_t bytes = 0;
    const bool sent = SendFile(connection, request, keepAlive, status, bytes);
    Log(&request, status, bytes);
    return sent && keepAlive;
}

// Sends a file, or a plain error text, and returns false when the connection can't go on. `bytes`
// must come in as 0: it is both the count for the log and the position of the copy loop.
bool DevServer::SendFile(ServerConnection& connection, const HttpRequest& request, bool keepAlive, int& status,
                         uint64_t& bytes) {
    const bool headOnly = request.method == "HEAD";
    auto simple = [&](int code, const std::string& text) {
        status = code;
        const HttpResponse::Headers headers = {{"Content-Type", "text/plain; charset=utf-8"}};
        bytes = headOnly ? 0 : text.size();
        return Send(connection, HttpResponse::Head(code, headers, text.size(), keepAlive)) &&
               (headOnly || Send(connection, text));
    };

    const StaticFiles::Lookup lookup = m_Files.Find(request.path);
    if (lookup.outcome == StaticFiles::Outcome::Refused) return simple(403, "the path leaves the served folder\n");
    if (lookup.outcome == StaticFiles::Outcome::NotFound) return simple(404, "no such file: " + request.path + "\n");

    // The size comes from the open file, so a file replaced meanwhile is served whole as it now is.
    const int file = ::open(lookup.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return simple(404, "no such file: " + request.path + "\n");
    // Closes the file on every return below.
    struct FileCloser {
        int fd;
        ~FileCloser() { ::close(fd); }
    } closer{file};
    struct stat info {};
    // A folder can be opened for reading too, so anything but a regular file is turned away here.
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) return simple(404, "no such file: " + request.path + "\n");
    const uint64_t size = static_cast<uint64_t>(info.st_size);

    // We send no validators, so any If-Range can't match: the whole file, as HTTP says.
    const ByteRange range =
        request.Header("If-Range") ? ByteRange{} : ByteRange::Select(request.Header("Range"), size);
    HttpResponse::Headers headers = {{"Content-Type", StaticFiles::ContentType(lookup.file)},
                                     {"Accept-Ranges", "bytes"},
                                     {"Cache-Control", "no-store"}};
    uint64_t offset = 0;
    uint64_t length = size;
    status = 200;
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        status = 416;
        // A 416 has no body; its Content-Range tells the client the real size.
        length = 0;
        headers.emplace_back("Content-Range", range.ContentRange(size));
    } else if (range.kind == ByteRange::Kind::Partial) {
        status = 206;
        // For "bytes=900-" on 1000 bytes the offset is 900, the length 100 and the header "bytes
        // 900-999/1000".
        offset = range.first;
        length = range.Length();
        headers.emplace_back("Content-Range", range.ContentRange(size));
    }
    if (!Send(connection, HttpResponse::Head(status, headers, length, keepAlive))) return false;
    if (headOnly) return true;

    std::string chunk(kFileChunkBytes, '\0');
    while (bytes < length) {
        // Compared in 64 bits and narrowed afterwards, so a large remainder is not cut where
        // size_t is smaller.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kFileChunkBytes, length - bytes));
        // Reads at an explicit position: with offset 900 and 64 bytes sent, the next read starts
        // at 964. A short read is fine, as only what came is sent and counted.
        const ssize_t got = ::pread(file, chunk.data(), want, static_cast<off_t>(offset + bytes));
        if (got < 0 && errno == EINTR) continue;
        // A file cut short under us can't meet the promised length: end the connection.
        if (got <= 0) return false;
        if (!Send(connection, std::string_view(chunk.data(), static_cast<size_t>(got)))) return false;
        bytes += static_cast<uint64_t>(got);
    }
    return true;
}

bool DevServer::Send(ServerConnection& connection, std::string_view data) {
    return connection.Write(data, kSendTimeoutMillis);
}

// Always announces a close: unread or unparsed bytes may remain, so the start of a next request
// can't be relied on. Each caller returns right after it.
bool DevServer::SendError(ServerConnection& connection, int status, const std::string& why) {
    const std::string body = why + "\n";
    const HttpResponse::Headers headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    return Send(connection, HttpResponse::Head(status, headers, body.size(), false)) && Send(connection, body);
}

// `request` is null when the head could not be parsed. The line is built first and written whole
// under the lock, so lines from different connections do not mix.
void DevServer::Log(const HttpRequest* request, int status, uint64_t bytes, const std::string& note) {
    if (m_Settings.log == nullptr) return;
    std::string line = "kiln-devserver: ";
    // The path only: report queries are long and carry device facts.
    if (request != nullptr) line += request->method + " " + request->path + " ";
    line += std::to_string(status) + " " + std::to_string(bytes) + " bytes";
    if (!note.empty()) line += " (" + note + ")";
    std::lock_guard<std::mutex> guard(m_LogLock);
    *m_Settings.log << line << '\n' << std::flush;
}

} // namespace App::DevServer
