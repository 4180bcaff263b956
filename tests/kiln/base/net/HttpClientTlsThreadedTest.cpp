// HTTPS by address: the connection must go to the address while TLS names
// the real host. A plain socket server on loopback reads the client's first
// TLS message and records the server name it asks for (SNI), which is the
// name the certificate gets checked against; then it hangs up.

#include "kiln/base/net/HttpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace System::Net;
using namespace std::chrono_literals;

namespace {

constexpr uint8_t kHandshakeRecord = 0x16;
constexpr uint8_t kClientHello = 0x01;
constexpr uint16_t kServerNameExtension = 0x0000;
constexpr int kAcceptWaitMs = 10000;

uint16_t Read16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

// The host name of the server_name extension; empty when there is none,
// nullopt when the bytes are no ClientHello.
std::optional<std::string> ServerNameOf(const std::vector<uint8_t>& record) {
    if (record.size() < 9 || record[0] != kHandshakeRecord || record[5] != kClientHello) return std::nullopt;
    size_t at = 9 + 2 + 32; // record and handshake headers, version, random
    auto skip8 = [&] { at += 1 + (at < record.size() ? record[at] : 0); };
    auto skip16 = [&] { at += 2 + (at + 1 < record.size() ? Read16(record, at) : 0); };
    skip8();  // session id
    skip16(); // cipher suites
    skip8();  // compression methods
    if (at + 2 > record.size()) return std::string();
    const size_t end = std::min(record.size(), at + 2 + Read16(record, at));
    at += 2;
    while (at + 4 <= end) {
        const uint16_t type = Read16(record, at);
        const uint16_t length = Read16(record, at + 2);
        at += 4;
        if (type == kServerNameExtension && at + 5 <= end) {
            const uint16_t nameLength = Read16(record, at + 3);
            if (at + 5 + nameLength > end) return std::nullopt;
            return std::string(record.begin() + static_cast<std::ptrdiff_t>(at + 5),
                               record.begin() + static_cast<std::ptrdiff_t>(at + 5 + nameLength));
        }
        at += length;
    }
    return std::string();
}

// Accepts one connection, reads its first TLS record, closes.
class HelloRecorder {
public:
    HelloRecorder() {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_Listener, 4);
        socklen_t length = sizeof(address);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { m_Hello.set_value(ReadHello()); });
    }
    ~HelloRecorder() {
        if (m_Thread.joinable()) m_Thread.join();
        close(m_Listener);
    }

    int port() const { return m_Port; }
    std::optional<std::string> ServerName() {
        std::future<std::vector<uint8_t>> hello = m_Hello.get_future();
        if (hello.wait_for(15s) != std::future_status::ready) return std::nullopt;
        return ServerNameOf(hello.get());
    }

private:
    std::vector<uint8_t> ReadHello() {
        pollfd waiting{m_Listener, POLLIN, 0};
        if (poll(&waiting, 1, kAcceptWaitMs) <= 0) return {};
        const int connection = accept(m_Listener, nullptr, nullptr);
        if (connection < 0) return {};
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        for (;;) {
            if (bytes.size() >= 5 && bytes.size() >= 5u + Read16(bytes, 3)) break;
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, kAcceptWaitMs) <= 0) break;
            const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        close(connection);
        return bytes;
    }

    int m_Listener = -1;
    int m_Port = 0;
    std::promise<std::vector<uint8_t>> m_Hello;
    std::thread m_Thread;
};

struct TlsCase {
    const char* name;
    // "{port}" stands for the recorder's port.
    std::string url;
    std::string hostHeader;
    std::string connectToHost;
    std::string serverName;
    friend std::ostream& operator<<(std::ostream& out, const TlsCase& c) { return out << c.name; }
};

class HttpClientTlsThreaded : public ::testing::TestWithParam<TlsCase> {
protected:
    ~HttpClientTlsThreaded() override { HttpClient::ResetForTests(); }
};

TEST_P(HttpClientTlsThreaded, ConnectsToTheAddressAndNamesTheRealHost) {
    HelloRecorder recorder;
    HttpRequestOptions options;
    options.url = GetParam().url;
    options.url.replace(options.url.find("{port}"), 6, std::to_string(recorder.port()));
    options.hostHeader = GetParam().hostHeader;
    options.connectToHost = GetParam().connectToHost;
    options.responseTimeoutMs = 10000;

    std::promise<HttpResponse> done;
    HttpClient::Send(options, [&done](HttpResponse response) { done.set_value(std::move(response)); });
    std::optional<std::string> serverName = recorder.ServerName();
    ASSERT_TRUE(serverName.has_value()) << "no TLS hello reached the address";
    EXPECT_EQ(*serverName, GetParam().serverName);

    std::future<HttpResponse> answer = done.get_future();
    ASSERT_EQ(answer.wait_for(15s), std::future_status::ready);
    HttpResponse response = answer.get();
    // The recorder hung up mid-handshake: a failure, never a success.
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.statusCode, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, HttpClientTlsThreaded,
    ::testing::Values(
        TlsCase{"NameInUrlAddressToConnect", "https://game.example.test:{port}/v", "", "127.0.0.1", "game.example.test"},
        TlsCase{"AddressInUrlNameInHostHeader", "https://127.0.0.1:{port}/v", "game.example.test", "",
                "game.example.test"},
        TlsCase{"HostHeaderWithPort", "https://127.0.0.1:{port}/v", "game.example.test:443", "", "game.example.test"},
        // A bare address carries no name at all: what the two routes above avoid.
        TlsCase{"AddressOnly", "https://127.0.0.1:{port}/v", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
