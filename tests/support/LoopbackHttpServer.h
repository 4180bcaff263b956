/*
 * Accepts loopback connections on one thread and runs each connection's read, parse, route and
 * answer cycle on another, keeping a copy of each parsed request for the test to inspect. Raw
 * bytes collect in a per-connection buffer, become an HttpRequest, pass through the chosen
 * handler, which fills an HttpResponse, and go back out as a status line, headers and body.
 * Routes, the request log, the connection list and the stop flag are shared under one mutex, which
 * is not held while a handler runs. Start must come before Port or Url give a usable address, and
 * Stop joins the threads before the server's members go away.
 */
#pragma once
// LoopbackHttpServer: a small HTTP/1.1 server on 127.0.0.1 for tests of
// network code. It listens on a port the system picks, serves each
// connection on a thread of its own (keep-alive as the client asks) and
// closes everything when Stop() runs or it goes away.
//
//   KilnTests::LoopbackHttpServer server;
//   server.Route("GET", "/hello", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
//       res.SetContent("hi", "text/plain");
//   });
//   server.Start();
//   const std::string url = server.Url("/hello");
//
// Handlers run on connection threads, so guard what they share. A handler
// may wait with server.Wait(ms) (cut short by Stop; a plain sleep would hold
// Stop up), answer any status, headers and body, drop the connection without
// an answer (drop), or send only part of the body and close (truncateAfter).
// ServeRange answers "Range: bytes=" requests. Every request is recorded.
// Unrouted paths get 404. Self-contained (POSIX sockets only), so any test
// executable can include it.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace KilnTests {

namespace LoopbackDetail {

// Plain ASCII folding that ignores the locale; bytes outside A-Z, including those of UTF-8
// sequences, come back unchanged.
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Besides being quick, this keeps b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Cuts blanks from both ends, plus a carriage return at the tail. Text made only of blanks gives
// an empty string.
inline std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return std::string(text.substr(begin, end - begin));
}

// Returns 0 to 15, or -1 for a character that is no hex digit; DecodeComponent relies on the
// negative value to leave bad escapes alone.
inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding of one query component ('+' is a space).
inline std::string DecodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, which is '/'. An escape that is cut off or has a bad
            // digit, such as "%2" at the end or "%zz", falls to the last branch and its '%' is
            // kept literally.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Gives the phrase for the status line when a response sets none. A status not listed still gets a
// non-empty word, so tests can answer with any number.
inline const char* ReasonOf(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace LoopbackDetail

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: path plus query
    std::string path;    // before '?'
    std::string query;   // after '?', still encoded
    std::string version; // "HTTP/1.1"
    HttpHeaders headers; // in the order received
    std::string body;

    // First value of the header (name ignoring case), or empty.
    std::string Header(std::string_view name) const {
        // An absent header and one with an empty value both read as empty here; use HasHeader to
        // tell them apart.
        for (const auto& [key, value] : headers)
            if (LoopbackDetail::EqualsIgnoreCase(key, name)) return value;
        return {};
    }
    bool HasHeader(std::string_view name) const {
        for (const auto& header : headers)
            if (LoopbackDetail::EqualsIgnoreCase(header.first, name)) return true;
        return false;
    }
    // The decoded query parameters (a later repeat wins).
    std::map<std::string, std::string> QueryParams() const {
        std::map<std::string, std::string> params;
        size_t pos = 0;
        // With "a=1&b" (size 5) the pairs start at 0 and 4; after the last one pos becomes 6 and
        // the loop ends. A trailing '&' leaves pos equal to the size, which gives one empty pair
        // that is skipped.
        while (pos <= query.size() && !query.empty()) {
            size_t amp = query.find('&', pos);
            if (amp == std::string::npos) amp = query.size();
            const std::string_view pair(query.data() + pos, amp - pos);
            if (!pair.empty()) {
                // The split happens on the encoded text and decoding comes after, so an encoded
                // '&' or '=' inside a name or value doesn't break the pair. Only the first '='
                // separates; later ones stay in the value.
                const size_t eq = pair.find('=');
                if (eq == std::string_view::npos) params[LoopbackDetail::DecodeComponent(pair)] = "";
                else params[LoopbackDetail::DecodeComponent(pair.substr(0, eq))] = LoopbackDetail::DecodeComponent(pair.substr(eq + 1));
            }
            pos = amp + 1;
        }
        return params;
    }
    // Parses the whole query again on each call. A missing parameter and an empty one both give an
    // empty string; look in QueryParams to tell them apart.
    std::string QueryParam(const std::string& name) const {
        const auto params = QueryParams();
        const auto it = params.find(name);
        return it == params.end() ? std::string{} : it->second;
    }
};

struct HttpResponse {
    // Marks "no truncation". Answer compares against exactly this value, so any other number, even
    // one beyond the body's size, makes it close the connection after sending.
    static constexpr size_t kWholeBody = std::numeric_limits<size_t>::max();

    int status = 200;
    std::string reason;  // empty: the usual phrase of the status
    HttpHeaders headers; // Content-Length is added unless set here or chunked
    std::string body;
    // Close the connection without answering.
    bool drop = false;
    // Send the headers (with the whole body's length) and only this many body
    // bytes, then close: a transfer broken in the middle.
    size_t truncateAfter = kWholeBody;
    // Send the body with chunked transfer coding, chunkSize bytes a chunk
    // (0: one chunk), waiting chunkDelayMs between chunks.
    bool chunked = false;
    size_t chunkSize = 0;
    int chunkDelayMs = 0;

    // Replaces the first header of that name, keeping its place and original spelling, or appends
    // a new one. To send the same name twice, as with Set-Cookie, add to headers directly.
    void SetHeader(std::string name, std::string value) {
        for (auto& header : headers)
            if (LoopbackDetail::EqualsIgnoreCase(header.first, name)) {
                header.second = std::move(value);
                return;
            }
        headers.emplace_back(std::move(name), std::move(value));
    }
    // Replaces any earlier body and Content-Type. The length is worked out only when the answer is
    // sent, so body may still be changed afterwards.
    void SetContent(std::string content, std::string contentType) {
        body = std::move(content);
        SetHeader("Content-Type", std::move(contentType));
    }
    bool HasHeader(std::string_view name) const {
        for (const auto& header : headers)
            if (LoopbackDetail::EqualsIgnoreCase(header.first, name)) return true;
        return false;
    }
};

class LoopbackHttpServer {
public:
    using Handler = std::function<void(const HttpRequest& request, HttpResponse& response)>;

    // Request heads and bodies above these are refused (431 / 413) and the
    // connection is closed.
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;
    // 536,870,912 bytes. The limit applies to a declared Content-Length as well as to the running
    // total of a chunked body.
    static constexpr size_t kMaxBodyBytes = size_t{512} * 1024 * 1024;
    // How often blocked threads look at the stop flag.
    static constexpr int kPollMillis = 20;

    LoopbackHttpServer() = default;
    // The accept and connection threads hold a pointer to this object, so they must be joined
    // before its members are destroyed. The same pointer is why copying is disabled.
    ~LoopbackHttpServer() { Stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // method "*" matches any method; the path matches exactly (no query).
    // Routes may be added or replaced while the server runs.
    void Route(std::string method, std::string path, Handler handler) {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Assignment replaces an earlier handler for the same method and path. A request already
        // being served keeps the copy it took, so the change applies from the next lookup on.
        m_Routes[{std::move(method), std::move(path)}] = std::move(handler);
    }
    // Serves every request no route matches (instead of 404).
    void SetFallback(Handler handler) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Fallback = std::move(handler);
    }

    // Binds 127.0.0.1 on a free port and starts accepting. Throws
    // std::runtime_error when the socket can't be set up; once only.
    void Start() {
        if (m_Listen >= 0) throw std::runtime_error("LoopbackHttpServer: already started");
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw std::runtime_error(std::string("LoopbackHttpServer: socket: ") + std::strerror(errno));
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port; getsockname below reads back which one it chose.
        address.sin_port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            // The text is taken before close, which may overwrite errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            throw std::runtime_error("LoopbackHttpServer: bind/listen: " + reason);
        }
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // AcceptLoop reads m_Listen without the lock, so it has to be set before the thread
        // starts. The socket is already listening by now, so a client that connects right after
        // Start returns waits in the backlog even if the loop hasn't run yet.
        m_Listen = fd;
        m_Stopping = false;
        m_AcceptThread = std::thread([this] { AcceptLoop(); });
    }

    // Stops accepting, cuts waiting handlers short, closes every connection
    // and joins every thread. Idempotent.
    void Stop() {
        {
            // The flag is set under the mutex that Wait sleeps on, so a handler can't test it,
            // miss the notification and then sleep its full time. Call Stop from outside handlers,
            // since it joins the threads they run on.
            std::lock_guard<std::mutex> guard(m_Lock);
            if (m_Stopping && m_Listen < 0) return;
            m_Stopping = true;
        }
        m_StopSignal.notify_all();
        // Once the accept thread is gone nothing can add a connection, so the swap below catches
        // them all.
        if (m_AcceptThread.joinable()) m_AcceptThread.join();
        std::vector<std::unique_ptr<Connection>> connections;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            // The list is moved out so the joins run without the lock. Connection threads take
            // m_Lock to see the stop flag, and joining them while holding it would deadlock.
            connections.swap(m_Connections);
        }
        for (auto& connection : connections)
            if (connection->thread.joinable()) connection->thread.join();
        // Closed only after the accept thread has ended, so AcceptLoop can't poll a descriptor
        // that is closed or already reused.
        if (m_Listen >= 0) {
            ::close(m_Listen);
            m_Listen = -1;
        }
    }

    // 0 until Start has run.
    int Port() const { return m_Port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    // The argument is appended as it is, so it should begin with '/' and already be encoded.
    std::string Url(std::string_view pathAndQuery) const { return BaseUrl() + std::string(pathAndQuery); }

    // For handlers: waits up to `duration`; false when Stop cut it short.
    bool Wait(std::chrono::milliseconds duration) {
        std::unique_lock<std::mutex> lock(m_Lock);
        // wait_for returns the predicate's value, true when stopping, hence the negation. The lock
        // is released during the wait, so other connections carry on; if Stop has already begun,
        // this returns false at once.
        return !m_StopSignal.wait_for(lock, duration, [this] { return m_Stopping; });
    }

    // Requests are recorded before their handler runs, so one still being answered is counted too.
    size_t RequestCount() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Requests.size();
    }
    // Compares the path without its query: "/a?x=1" counts for "/a".
    size_t RequestCount(std::string_view path) const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return static_cast<size_t>(std::count_if(m_Requests.begin(), m_Requests.end(),
                                                 [&](const HttpRequest& r) { return r.path == path; }));
    }
    // A snapshot with its own copies, bodies included; later requests don't change it.
    std::vector<HttpRequest> Requests() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Requests;
    }
    // The last request received (a default one when none came).
    HttpRequest LastRequest() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Requests.empty() ? HttpRequest{} : m_Requests.back();
    }
    // Connections accepted so far.
    size_t ConnectionCount() const { return m_Accepted.load(); }

    // Answers with `content`, or the part a "Range: bytes=a-b" / "bytes=a-"
    // / "bytes=-n" header asks for (206 with Content-Range; 416 when it lies
    // outside the content).
    static void ServeRange(const HttpRequest& request, HttpResponse& response, const std::string& content,
                           const std::string& contentType = "application/octet-stream") {
        response.SetHeader("Accept-Ranges", "bytes");
        const std::string range = request.Header("Range");
        const std::string_view prefix = "bytes=";
        // A missing header reads as empty and fails this test too, so a request without a range,
        // or with another unit, gets the whole content.
        if (range.compare(0, prefix.size(), prefix) != 0) {
            response.status = 200;
            response.SetContent(content, contentType);
            return;
        }
        const std::string spec = range.substr(prefix.size());
        const size_t dash = spec.find('-');
        const size_t size = content.size();
        // Both ends are inclusive, so the last valid index is size - 1; empty content is handled
        // apart because 0 - 1 would wrap to a huge number.
        size_t from = 0, to = size == 0 ? 0 : size - 1;
        bool valid = dash != std::string::npos;
        // stoull throws when there are no digits or the number is too large; either way the range
        // counts as invalid and ends in 416.
        try {
            if (valid && dash == 0) {
                const size_t last = std::stoull(spec.substr(1));
                // The suffix form: "bytes=-3" on 10 bytes gives from = 7 with to still 9. A suffix
                // as long as the content or longer gives all of it, and "-0" gives from = size,
                // which is refused below.
                from = last >= size ? 0 : size - last;
            } else if (valid) {
                from = std::stoull(spec.substr(0, dash));
                // An end past the content is clipped: "bytes=2-99" on 10 bytes gives 2 to 9. With
                // nothing after the dash, to keeps the last index.
                if (dash + 1 < spec.size()) to = std::min<size_t>(std::stoull(spec.substr(dash + 1)), to);
            }
        } catch (...) {
            valid = false;
        }
        // Empty content always lands here, since from can't be below 0 bytes. So does a reversed
        // range such as "5-2".
        if (!valid || from >= size || from > to) {
            response.status = 416;
            response.SetHeader("Content-Range", "bytes */" + std::to_string(size));
            response.body.clear();
            return;
        }
        response.status = 206;
        response.SetHeader("Content-Range",
                           "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size));
        // The + 1 is there because to is inclusive: 2 to 9 is 8 bytes, matching "bytes 2-9/10".
        response.SetContent(content.substr(from, to - from + 1), contentType);
    }

private:
    // Held through unique_ptr so its address stays fixed while the vector grows; the connection's
    // thread keeps a raw pointer to it.
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    // What one read of the connection gave.
    enum class ReadResult { Data, Closed, Stopped };

    void AcceptLoop() {
        while (!IsStopping()) {
            // accept4 is tried only after poll reports a client, and poll has a timeout, so an
            // idle server still comes back to test the stop flag. Timeouts and failed calls simply
            // start another turn.
            pollfd item{m_Listen, POLLIN, 0};
            const int ready = ::poll(&item, 1, kPollMillis);
            if (ready <= 0) continue;
            const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Sends small writes at once instead of letting the system gather them, so heads and
            // delayed chunks reach the client when they are written.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ++m_Accepted;
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            Connection* raw = connection.get();
            std::lock_guard<std::mutex> guard(m_Lock);
            ReapFinishedLocked();
            // Stop may have set the flag since the test at the top of the loop. No thread owns the
            // descriptor yet, so it is closed here.
            if (m_Stopping) {
                ::close(fd);
                break;
            }
            m_Connections.push_back(std::move(connection));
            // The thread handle is stored while m_Lock is still held, so ReapFinishedLocked can't
            // see it half assigned, however quickly the connection ends.
            raw->thread = std::thread([this, raw] {
                Serve(raw->fd);
                ::close(raw->fd);
                // Set last, after the final use of the lock and the descriptor. That lets
                // ReapFinishedLocked join this thread while holding m_Lock without a deadlock.
                raw->done = true;
            });
        }
    }

    // Joins the threads of connections that ended (keeps long test runs lean).
    void ReapFinishedLocked() {
        // The caller must hold m_Lock. Connections still being served are left in place.
        for (auto it = m_Connections.begin(); it != m_Connections.end();) {
            if ((*it)->done.load() && (*it)->thread.joinable()) {
                (*it)->thread.join();
                it = m_Connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool IsStopping() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Stopping;
    }

    // Appends what one recv gives, up to 16 KiB, and keeps bytes already in the buffer. There is
    // no idle timeout: a silent client is waited for until it closes or Stop runs, which is
    // noticed within about one poll interval.
    ReadResult ReadMore(int fd, std::string& buffer) {
        while (true) {
            if (IsStopping()) return ReadResult::Stopped;
            pollfd item{fd, POLLIN, 0};
            const int ready = ::poll(&item, 1, kPollMillis);
            if (ready < 0 && errno != EINTR) return ReadResult::Closed;
            // Covers both a timeout and an interrupted poll; the next turn looks at the stop flag
            // first.
            if (ready <= 0) continue;
            char chunk[16 * 1024];
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // 0 means the peer closed its side; other errors are treated the same way.
            if (got <= 0) return ReadResult::Closed;
            buffer.append(chunk, static_cast<size_t>(got));
            return ReadResult::Data;
        }
    }

    static bool SendAll(int fd, std::string_view data) {
        while (!data.empty()) {
            // send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL
            // turns a vanished client into an error return; without it SIGPIPE could end the test
            // process.
            const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            data.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }

    // Used when a request can't be read to its end, so the start of the next one is unknown. It
    // only sends; the connection thread closes the descriptor once Serve returns.
    static void SendStatusAndClose(int fd, int status) {
        std::string head = "HTTP/1.1 " + std::to_string(status) + " " + LoopbackDetail::ReasonOf(status) +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(fd, head);
    }

    // Reads `size` body bytes (some may already be buffered after the head).
    bool ReadExactly(int fd, std::string& buffer, size_t size, std::string& out) {
        while (buffer.size() < size)
            if (ReadMore(fd, buffer) != ReadResult::Data) return false;
        out.assign(buffer, 0, size);
        // Bytes past size belong to the next chunk or the next request and stay in the buffer.
        buffer.erase(0, size);
        return true;
    }

    // Gives one line without its CRLF and removes both from the buffer. False means the line is
    // too long, the client closed or the server is stopping.
    bool ReadLine(int fd, std::string& buffer, std::string& line) {
        size_t end;
        while ((end = buffer.find("\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHeaderBytes) return false;
            if (ReadMore(fd, buffer) != ReadResult::Data) return false;
        }
        line.assign(buffer, 0, end);
        buffer.erase(0, end + 2);
        return true;
    }

    // Joins the chunks into body and leaves the buffer at the start of the next request. On false,
    // Serve ends the connection without an answer.
    bool ReadChunkedBody(int fd, std::string& buffer, std::string& body) {
        while (true) {
            std::string sizeLine;
            if (!ReadLine(fd, buffer, sizeLine)) return false;
            size_t size = 0;
            try {
                // Sizes are hexadecimal, and parsing stops at the first other character, so
                // "1a;name=value" gives 26 and the extension is ignored.
                size = std::stoull(sizeLine, nullptr, 16);
            } catch (...) {
                return false;
            }
            if (size == 0) {
                std::string trailer;
                // Trailer fields after the last chunk are read and dropped up to the blank line;
                // left in the buffer, they would be taken for the next request's head.
                do {
                    if (!ReadLine(fd, buffer, trailer)) return false;
                } while (!trailer.empty());
                return true;
            }
            if (body.size() + size > kMaxBodyBytes) return false;
            std::string chunk;
            // The two extra bytes are the CRLF after the chunk's data: a chunk of size 5 reads 7
            // bytes and appends 5.
            if (!ReadExactly(fd, buffer, size + 2, chunk)) return false;
            body.append(chunk, 0, size);
        }
    }

    void Serve(int fd) {
        // Lives across requests, because one read may bring the end of one request together with
        // the start of the next.
        std::string buffer;
        while (!IsStopping()) {
            size_t headEnd;
            while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
                if (buffer.size() > kMaxHeaderBytes) {
                    SendStatusAndClose(fd, 431);
                    return;
                }
                if (ReadMore(fd, buffer) != ReadResult::Data) return;
            }
            HttpRequest request;
            if (!ParseHead(std::string_view(buffer).substr(0, headEnd), request)) {
                SendStatusAndClose(fd, 400);
                return;
            }
            // Drops the head and its blank line (4 bytes). This must follow ParseHead, whose view
            // points into the buffer.
            buffer.erase(0, headEnd + 4);

            // Sent before the body is read, since a client that asks for this may hold the body
            // back until it arrives.
            if (LoopbackDetail::EqualsIgnoreCase(request.Header("Expect"), "100-continue"))
                if (!SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;
            // Chunked coding takes precedence over Content-Length. With neither header the body is
            // empty.
            if (LoopbackDetail::EqualsIgnoreCase(request.Header("Transfer-Encoding"), "chunked")) {
                if (!ReadChunkedBody(fd, buffer, request.body)) return;
            } else if (request.HasHeader("Content-Length")) {
                size_t length = 0;
                try {
                    length = std::stoull(request.Header("Content-Length"));
                } catch (...) {
                    SendStatusAndClose(fd, 400);
                    return;
                }
                if (length > kMaxBodyBytes) {
                    SendStatusAndClose(fd, 413);
                    return;
                }
                if (!ReadExactly(fd, buffer, length, request.body)) return;
            }

            // HTTP/1.1 stays open unless the client says "close"; other versions close unless it
            // says "keep-alive".
            bool keepAlive = request.version == "HTTP/1.1";
            const std::string connectionHeader = request.Header("Connection");
            if (LoopbackDetail::EqualsIgnoreCase(connectionHeader, "close")) keepAlive = false;
            if (LoopbackDetail::EqualsIgnoreCase(connectionHeader, "keep-alive")) keepAlive = true;

            // Copied out under the lock and called without it, so a handler can use Wait, Route or
            // RequestCount, which take the same non-recursive mutex, and slow handlers don't block
            // other connections.
            Handler handler;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                m_Requests.push_back(request);
                auto it = m_Routes.find({request.method, request.path});
                // The exact method wins over "*", and the fallback is used only when neither
                // matches.
                if (it == m_Routes.end()) it = m_Routes.find({"*", request.path});
                if (it != m_Routes.end()) handler = it->second;
                else handler = m_Fallback;
            }
            HttpResponse response;
            if (handler) {
                try {
                    handler(request, response);
                } catch (const std::exception& error) {
                    // Starts from a fresh response so that headers, a body or flags set before the
                    // throw don't leak into the error answer.
                    response = HttpResponse{};
                    response.status = 500;
                    response.SetContent(error.what(), "text/plain");
                }
            } else {
                response.status = 404;
                response.SetContent("not found", "text/plain");
            }
            // A handler whose Wait was cut short still returns normally; its answer is not sent
            // once the server is stopping.
            if (response.drop || IsStopping()) return;
            if (!Answer(fd, request, response, keepAlive)) return;
            if (!keepAlive) return;
        }
    }

    // Writes one response. False means the connection must end, because sending failed, Stop ran
    // or the body was deliberately cut short.
    bool Answer(int fd, const HttpRequest& request, const HttpResponse& response, bool& keepAlive) {
        const bool isHead = request.method == "HEAD";
        const bool truncated = response.truncateAfter != HttpResponse::kWholeBody;
        // Cleared before the head is built so that "Connection: close" goes out; the reference
        // lets Serve see the change too.
        if (truncated) keepAlive = false;
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                           (response.reason.empty() ? LoopbackDetail::ReasonOf(response.status) : response.reason) +
                           "\r\n";
        for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
        // These statuses carry no body, so no length or transfer coding is added and response.body
        // is ignored.
        const bool noBody = response.status == 204 || response.status == 304 || response.status < 200;
        if (response.chunked && !noBody) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (!response.HasHeader("Content-Length") && !noBody) {
            // The full size even for HEAD and truncated answers. A 10-byte body with truncateAfter
            // 4 announces 10, sends 4 and closes, which the client sees as a broken transfer.
            head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        }
        if (!keepAlive) head += "Connection: close\r\n";
        head += "\r\n";
        if (!SendAll(fd, head)) return false;
        if (isHead || noBody) return true;

        std::string_view body = response.body;
        if (truncated) body = body.substr(0, std::min(response.truncateAfter, body.size()));
        if (!response.chunked) return SendAll(fd, body) && !truncated;

        // The minimum of 1 keeps the step above zero for an empty body, which then sends only the
        // closing chunk.
        const size_t step = response.chunkSize == 0 ? std::max<size_t>(body.size(), 1) : response.chunkSize;
        for (size_t pos = 0; pos < body.size(); pos += step) {
            // substr clips the last piece: 10 bytes with chunkSize 4 go out as 4, 4 and 2.
            const std::string_view piece = body.substr(pos, step);
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            if (!SendAll(fd, size) || !SendAll(fd, piece) || !SendAll(fd, "\r\n")) return false;
            // No pause follows the last piece. If Stop interrupts one, the answer ends without its
            // closing chunk.
            if (response.chunkDelayMs > 0 && pos + step < body.size() &&
                !Wait(std::chrono::milliseconds(response.chunkDelayMs)))
                return false;
        }
        // Leaving out the zero-size chunk is what tells the client that a chunked body was broken
        // off.
        if (truncated) return false;
        return SendAll(fd, "0\r\n\r\n");
    }

    // Fills everything but the body from the head, without its final blank line. False makes Serve
    // answer 400; the strings are copies, so the view may go stale afterwards.
    static bool ParseHead(std::string_view head, HttpRequest& request) {
        size_t lineEnd = head.find("\r\n");
        const std::string_view requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        // The target is whatever lies between the first and last space, so stray spaces inside it
        // are kept. A single space means a part is missing.
        const size_t lastSpace = requestLine.rfind(' ');
        if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return false;
        request.method = std::string(requestLine.substr(0, firstSpace));
        request.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
        request.version = std::string(requestLine.substr(lastSpace + 1));
        if (request.version.rfind("HTTP/", 0) != 0 || request.target.empty()) return false;
        // "/a?x=1" gives path "/a" and query "x=1". The path is not decoded, so routes must be
        // registered in the form the client sends.
        const size_t question = request.target.find('?');
        request.path = request.target.substr(0, question);
        if (question != std::string::npos) request.query = request.target.substr(question + 1);
        while (lineEnd != std::string_view::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string_view line =
                head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
            if (line.empty()) continue;
            // Only the first colon separates, so a value such as a host with a port keeps its own.
            // A line with no colon or an empty name makes the whole head invalid.
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) return false;
            request.headers.emplace_back(std::string(line.substr(0, colon)),
                                         LoopbackDetail::Trim(line.substr(colon + 1)));
        }
        return true;
    }

    // Guards m_Stopping, m_Connections, m_Routes, m_Fallback and m_Requests once threads run;
    // mutable so the const readers can lock it.
    mutable std::mutex m_Lock;
    std::condition_variable m_StopSignal;
    bool m_Stopping = false;
    // -1 means no listening socket; Start and Stop use this to tell whether the server is up.
    int m_Listen = -1;
    int m_Port = 0;
    // Atomic, so ConnectionCount needs no lock. With keep-alive it can be lower than the number of
    // requests.
    std::atomic<size_t> m_Accepted{0};
    std::thread m_AcceptThread;
    std::vector<std::unique_ptr<Connection>> m_Connections;
    // Keyed by method and path; "*" is stored as an ordinary method name and looked up separately.
    std::map<std::pair<std::string, std::string>, Handler> m_Routes;
    Handler m_Fallback;
    // Grows with each parsed request, bodies included, and is kept after Stop so that tests can
    // look at it then.
    std::vector<HttpRequest> m_Requests;
};

} // namespace KilnTests
