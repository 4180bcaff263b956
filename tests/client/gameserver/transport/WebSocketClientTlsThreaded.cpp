// wss:// keeps certificate verification on: a loopback TLS WebSocket server
// with certificates the openssl tool makes for the test.

#include "client/gameserver/transport/WebSocketClient.h"

#include "tests/client/gameserver/transport/TransportProbe.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

using Networking::ConnectStatus;
using Networking::WebSocketClient;
using namespace TransportTests;

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

constexpr const char* kOpenSsl = "/usr/bin/openssl";

// Accepts TLS WebSocket connections and counts the upgrades it answered.
class TlsWebSocketServer {
public:
    // Port 0 lets the system pick a free port, which is read back into m_Port before the thread
    // starts, so Port() needs no lock. Accept() has to queue its wait before run() begins, because
    // io_context::run() returns at once when it has no work.
    TlsWebSocketServer(const std::string& certificate, const std::string& key) {
        m_Tls.use_certificate_chain_file(certificate);
        m_Tls.use_private_key_file(key, asio::ssl::context::pem);
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
        m_Acceptor.open(endpoint.protocol());
        m_Acceptor.bind(endpoint);
        m_Acceptor.listen();
        m_Port = m_Acceptor.local_endpoint().port();
        Accept();
        m_Thread = std::thread([this] { m_Io.run(); });
    }
    // stop() makes run() return without waiting for open sessions, whose reads would otherwise
    // keep it busy. The join has to come before the members are destroyed, since the handlers
    // capture `this` and use them on the io thread.
    ~TlsWebSocketServer() {
        asio::post(m_Io, [this] {
            boost::system::error_code ignored;
            m_Acceptor.close(ignored);
        });
        m_Io.stop();
        m_Thread.join();
    }
    uint16_t Port() const { return m_Port; }
    int Upgrades() const { return m_Upgrades.load(); }

private:
    using Stream = websocket::stream<asio::ssl::stream<asio::ip::tcp::socket>>;
    // One accepted connection. The handlers hold it by shared_ptr, so stream and buffer outlive
    // the pending operation, and the session goes away when a handler returns without starting
    // another.
    struct Session {
        Session(asio::ip::tcp::socket socket, asio::ssl::context& tls) : ws(std::move(socket), tls) {}
        Stream ws;
        boost::beast::flat_buffer buffer;
    };

    // Runs the chain of TCP accept, TLS handshake, WebSocket upgrade and read loop. An error at
    // any step returns without a next step, which drops that session.
    void Accept() {
        m_Acceptor.async_accept([this](const boost::system::error_code& error, asio::ip::tcp::socket socket) {
            if (error) return;
            auto session = std::make_shared<Session>(std::move(socket), m_Tls);
            session->ws.next_layer().async_handshake(
                asio::ssl::stream_base::server, [this, session](const boost::system::error_code& tlsError) {
                    if (tlsError) return;
                    session->ws.async_accept([this, session](const boost::system::error_code& upgradeError) {
                        if (upgradeError) return;
                        // Counted only once both handshakes are through, so a client that refuses
                        // the certificate leaves the count at 0.
                        ++m_Upgrades;
                        Read(session);
                    });
                });
            // Waits for the next client at once, without waiting for this one's handshake to end.
            Accept();
        });
    }
    // Throws away what arrives and reads again. The pending read is what keeps the session alive
    // until the peer closes or fails.
    void Read(const std::shared_ptr<Session>& session) {
        session->ws.async_read(session->buffer, [this, session](const boost::system::error_code& error, size_t) {
            if (error) return;
            session->buffer.consume(session->buffer.size());
            Read(session);
        });
    }

    asio::io_context m_Io;
    // The context and the TLS settings are declared before the acceptor, which is built from m_Io
    // and so must be destroyed before it.
    asio::ssl::context m_Tls{asio::ssl::context::tls_server};
    asio::ip::tcp::acceptor m_Acceptor{m_Io};
    std::thread m_Thread;
    uint16_t m_Port = 0;
    // Raised on the io thread and read on the test's thread, hence atomic.
    std::atomic<int> m_Upgrades{0};
};

class WebSocketClientTlsThreaded : public ::testing::Test {
protected:
    // A skip leaves m_Folder empty, and TearDown, which still runs, checks for that before it
    // removes anything.
    void SetUp() override {
        if (!std::filesystem::exists(kOpenSsl)) GTEST_SKIP() << "no openssl tool";
        const char* root = std::getenv("KILN_TEST_TMP");
        // The process id keeps test processes running side by side out of each other's folder.
        m_Folder = std::filesystem::path(root ? root : "/tmp") / ("wss-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override {
        WebSocketClient::ResetForTests();
        std::error_code ignored;
        if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, ignored);
    }

    std::string File(const std::string& name) const { return (m_Folder / name).string(); }

    // A self-signed certificate for `subjectAltName`.
    bool MakeCertificate(const std::string& stem, const std::string& subjectAltName) {
        // -nodes leaves the key unencrypted, so the server can load it without a passphrase. Both
        // certificates get the same CN, so subjectAltName is the part that tells them apart. The
        // output is discarded and the exit status alone decides the result.
        const std::string command = std::string(kOpenSsl) + " req -x509 -newkey rsa:2048 -nodes -days 2 -keyout '" +
                                    File(stem + ".key") + "' -out '" + File(stem + ".pem") +
                                    "' -subj '/CN=test' -addext 'subjectAltName=" + subjectAltName +
                                    "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // The one status a connect attempt reports, and whether it left the client open.
    ConnectStatus ConnectOnce(uint16_t port, bool& connected) {
        TransportProbe probe;
        WebSocketClient client(probe.OnConnect(), probe.OnReceive());
        client.Connect("wss://127.0.0.1:" + std::to_string(port) + "/", 0, 0);
        EXPECT_TRUE(probe.WaitForStatuses(1));
        connected = client.Connected();
        // The wait above doesn't end the function when it fails, so an empty list is answered with
        // NONE instead of calling front() on it.
        return probe.Statuses().empty() ? ConnectStatus::NONE : probe.Statuses().front();
    }

    std::filesystem::path m_Folder;
};

// Three connects change one thing at a time: an unknown issuer, the same certificate once trusted,
// and a trusted certificate whose name doesn't match 127.0.0.1.
TEST_F(WebSocketClientTlsThreaded, VerifiesTheChainAndTheName) {
    ASSERT_TRUE(MakeCertificate("local", "IP:127.0.0.1"));
    ASSERT_TRUE(MakeCertificate("other", "DNS:other.example"));
    bool connected = false;

    TlsWebSocketServer local(File("local.pem"), File("local.key"));
    EXPECT_EQ(ConnectOnce(local.Port(), connected), ConnectStatus::FAILED) << "an untrusted certificate was taken";
    EXPECT_EQ(local.Upgrades(), 0);

    // A self-signed certificate is its own issuer, so the server's certificate file serves as the
    // CA file too.
    WebSocketClient::SetTrustedCaFile(File("local.pem"));
    EXPECT_EQ(ConnectOnce(local.Port(), connected), ConnectStatus::CONNECTED);
    EXPECT_TRUE(connected);
    // The client can see the upgrade answer before the server's handler has raised the count, so
    // this polls instead of comparing once.
    EXPECT_TRUE(Eventually([&] { return local.Upgrades() == 1; }));

    // A trusted chain for another name is still refused.
    TlsWebSocketServer other(File("other.pem"), File("other.key"));
    WebSocketClient::SetTrustedCaFile(File("other.pem"));
    EXPECT_EQ(ConnectOnce(other.Port(), connected), ConnectStatus::FAILED);
    EXPECT_EQ(other.Upgrades(), 0);
}

} // namespace
