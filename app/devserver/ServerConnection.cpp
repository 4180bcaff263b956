/*
 * Moves bytes over one accepted socket, plain or through OpenSSL, while watching a second
 * descriptor that signals a stop. A set m_Ssl selects the TLS branch in each method. WaitFor is
 * the shared wait for the socket: plain calls wait first and then transfer, while TLS calls try
 * first and wait only when OpenSSL asks for it. Open has to succeed before Read or Write, as the
 * handshake runs there. Time-outs apply to each single wait, not to a whole call.
 */
#include "app/devserver/ServerConnection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

namespace App::DevServer {

namespace {
constexpr size_t kReadChunkBytes = 64 * 1024;
}

ServerConnection::ServerConnection(int fd, int wakeFd, SSL_CTX* tls) : m_Fd(fd), m_Wake(wakeFd) {
    if (tls == nullptr) return;
    // TLS reads and writes go through OpenSSL's retry protocol on a socket
    // that never blocks, so a stop or a time-out is never missed.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // OpenSSL writes with plain write(): a peer gone mid-answer must give
    // EPIPE on this connection's thread, not end the process with SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The mask belongs to the calling thread, so construct the object on the thread that will
    // write.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    m_Ssl = SSL_new(tls);
    if (m_Ssl) SSL_set_fd(m_Ssl, fd);
}

ServerConnection::~ServerConnection() {
    // SSL_set_fd does not hand over the descriptor, so this leaves the socket open for its owner
    // to close.
    if (m_Ssl) SSL_free(m_Ssl);
}

ReadOutcome ServerConnection::WaitFor(bool forWrite, int timeoutMillis) {
    pollfd fds[2] = {{m_Fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0}, {m_Wake, POLLIN, 0}};
    while (true) {
        const int ready = ::poll(fds, 2, timeoutMillis);
        if (ready < 0) {
            // A signal starts the wait again with the full time-out.
            if (errno == EINTR) continue;
            return ReadOutcome::Closed;
        }
        if (ready == 0) return ReadOutcome::TimedOut;
        // Looked at before the socket, so a stop wins even when data is ready. Nothing is read
        // from the wake descriptor here, so it stays readable for later waits.
        if (fds[1].revents != 0) return ReadOutcome::Stopped;
        // A hang-up that comes with POLLIN still counts as data, so the last bytes a peer sent
        // before closing are read first.
        if (!forWrite && (fds[0].revents & POLLIN) == 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return ReadOutcome::Closed;
        if (forWrite && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return ReadOutcome::Closed;
        return ReadOutcome::Data;
    }
}

bool ServerConnection::Open(int timeoutMillis) {
    if (!m_Ssl) return true;
    while (true) {
        const int done = SSL_accept(m_Ssl);
        if (done == 1) return true;
        const int error = SSL_get_error(m_Ssl, done);
        // OpenSSL's error queue is per thread, and SSL_get_error consults it; a leftover entry
        // could make a later call look failed.
        ERR_clear_error();
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
        // The direction follows OpenSSL's request, not the calling method: a handshake needs both,
        // and a read may have to write.
        if (WaitFor(error == SSL_ERROR_WANT_WRITE, timeoutMillis) != ReadOutcome::Data) return false;
    }
}

ReadOutcome ServerConnection::Read(int timeoutMillis, std::string& buffer) {
    char chunk[kReadChunkBytes];
    if (!m_Ssl) {
        const ReadOutcome ready = WaitFor(false, timeoutMillis);
        if (ready != ReadOutcome::Data) return ready;
        while (true) {
            const ssize_t got = ::recv(m_Fd, chunk, sizeof(chunk), 0);
            if (got > 0) {
                buffer.append(chunk, static_cast<size_t>(got));
                return ReadOutcome::Data;
            }
            if (got < 0 && errno == EINTR) continue;
            return ReadOutcome::Closed;
        }
    }
    while (true) {
        // Read before waiting, because OpenSSL may already hold decrypted bytes that poll on the
        // socket would not show.
        const int got = SSL_read(m_Ssl, chunk, static_cast<int>(sizeof(chunk)));
        if (got > 0) {
            buffer.append(chunk, static_cast<size_t>(got));
            return ReadOutcome::Data;
        }
        const int error = SSL_get_error(m_Ssl, got);
        ERR_clear_error();
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return ReadOutcome::Closed;
        const ReadOutcome ready = WaitFor(error == SSL_ERROR_WANT_WRITE, timeoutMillis);
        if (ready != ReadOutcome::Data) return ready;
    }
}

bool ServerConnection::Write(std::string_view data, int timeoutMillis) {
    while (!data.empty()) {
        if (m_Ssl) {
            // After a wait `data` is unchanged, so the retry passes the same pointer and length,
            // as OpenSSL requires.
            const int sent = SSL_write(m_Ssl, data.data(), static_cast<int>(data.size()));
            if (sent > 0) {
                data.remove_prefix(static_cast<size_t>(sent));
                continue;
            }
            const int error = SSL_get_error(m_Ssl, sent);
            ERR_clear_error();
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
            if (WaitFor(error == SSL_ERROR_WANT_WRITE, timeoutMillis) != ReadOutcome::Data) return false;
            continue;
        }
        if (WaitFor(true, timeoutMillis) != ReadOutcome::Data) return false;
        // A plain socket is not switched to non-blocking here, so MSG_DONTWAIT keeps a large send
        // from blocking past the time-out. A partial send just shortens `data` for the next round.
        const ssize_t sent = ::send(m_Fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool ServerConnection::Pause(int millis) {
    pollfd wake = {m_Wake, POLLIN, 0};
    while (true) {
        const int ready = ::poll(&wake, 1, millis);
        if (ready < 0 && errno == EINTR) continue;
        // Only a wait that ran its full time returns true; a wake-up or a poll error returns
        // false.
        return ready == 0;
    }
}

void ServerConnection::Close() {
    // SSL_shutdown is an error during an unfinished handshake. It is called once, so the peer's
    // own close notice is not awaited.
    if (m_Ssl && SSL_is_init_finished(m_Ssl)) {
        SSL_shutdown(m_Ssl);
        ERR_clear_error();
    }
}

} // namespace App::DevServer
