#pragma once
// One accepted connection of a dev server, plain or TLS: reads that wait for
// data, the stop pipe or the idle time-out, and whole writes that give up on
// the send time-out or a stop. The TLS handshake runs in Open, so a client
// that never completes it costs one idle time-out.

#include <memory>
#include <string>
#include <string_view>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace App::DevServer {

enum class ReadOutcome { Data, Closed, TimedOut, Stopped };

class ServerConnection {
public:
    // `tls` null: plain. The connection does not own `fd`.
    ServerConnection(int fd, int wakeFd, SSL_CTX* tls);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // The TLS handshake (plain: nothing); false: close the connection.
    bool Open(int timeoutMillis);
    // Appends what there is to `buffer`.
    ReadOutcome Read(int timeoutMillis, std::string& buffer);
    bool Write(std::string_view data, int timeoutMillis);
    // Waits this long unless the server stops first; false when it stopped.
    bool Pause(int millis);
    // A TLS close notice (plain: nothing).
    void Close();

    bool IsTls() const noexcept { return m_Ssl != nullptr; }

private:
    // Waits for the socket to become readable (or writable) or the stop pipe.
    ReadOutcome WaitFor(bool forWrite, int timeoutMillis);

    int m_Fd;
    int m_Wake;
    SSL* m_Ssl = nullptr;
};

} // namespace App::DevServer
