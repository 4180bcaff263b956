/*
 * Gives the dev server tests a blocking client that works below the level of an HTTP library.
 * Received bytes collect in one buffer, from which each read cuts a head and then its body,
 * leaving the surplus for the next read. Waiting is bounded by a time-out, so a silent server
 * makes a test fail and not hang.
 */
#pragma once
// A raw HTTP/1.1 connection to a loopback server for the dev server tests:
// sends exactly the bytes a test gives (malformed ones too) and reads one
// response at a time by its Content-Length.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace DevServerTests {

struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers; // names lower-case
    std::string body;

    // The name must be given in lower case, as the map is keyed that way. A missing header reads
    // as an empty string, just like one sent without a value.
    std::string Header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

class RawConnection {
public:
    // Bounds each single wait for data, not the whole response.
    static constexpr int kTimeoutMillis = 10000;

    explicit RawConnection(uint16_t port) {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port and address go into the structure in network byte order.
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_Fd < 0 || ::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    ~RawConnection() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    // The object owns its descriptor; a copy would close the same one twice.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void Send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed peer into an error, where SIGPIPE would end the test program.
            const ssize_t n = ::send(m_Fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            sent += static_cast<size_t>(n);
        }
    }

    // One response; nullopt when the server closed (or went silent) first.
    std::optional<Reply> Read(bool headOnly = false) {
        size_t end = std::string::npos;
        // Searches before it receives, because the last read may already have brought in this
        // head.
        while ((end = m_Buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) return std::nullopt;
        }
        Reply reply;
        const std::string head = m_Buffer.substr(0, end);
        m_Buffer.erase(0, end + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string statusLine = head.substr(0, lineEnd);
        // "HTTP/1.1 " is nine characters long, so the three digits of the status start at index 9.
        reply.status = std::stoi(statusLine.substr(9, 3));
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            // The last header line has no line end of its own, since the head was cut before the
            // blank line; it runs to the end of the text.
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            // tolower is undefined for negative values, which a plain char can hold.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            // When a name is repeated, the last value stays.
            reply.headers[name] = value;
        }
        // The answer to a HEAD request announces a length but carries no body; waiting for one
        // would run into the time-out.
        const size_t length = headOnly ? 0 : std::stoull(reply.Header("content-length").empty() ? "0" : reply.Header("content-length"));
        while (m_Buffer.size() < length) {
            if (!Fill()) return std::nullopt;
        }
        reply.body = m_Buffer.substr(0, length);
        m_Buffer.erase(0, length);
        return reply;
    }

    // Each extra header must bring its own line end, because the one added here closes the head.
    std::optional<Reply> Get(const std::string& target, const std::string& extraHeaders = {}) {
        Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
        return Read();
    }

    // True once the server has closed its side (all data read first).
    bool ClosedByServer() {
        // The loop also ends on a time-out, but then m_Closed is still false and the answer is no.
        while (Fill()) {
        }
        return m_Closed;
    }

private:
    bool Fill() {
        pollfd fd{m_Fd, POLLIN, 0};
        if (::poll(&fd, 1, kTimeoutMillis) <= 0) return false;
        char chunk[65536];
        const ssize_t n = ::recv(m_Fd, chunk, sizeof(chunk), 0);
        // Zero is an orderly close and a negative value an error such as a reset; both count as
        // closed.
        if (n <= 0) {
            m_Closed = true;
            return false;
        }
        m_Buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int m_Fd = -1;
    std::string m_Buffer;
    bool m_Closed = false;
};

} // namespace DevServerTests
