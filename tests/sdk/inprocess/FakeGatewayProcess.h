/*
 * Starts the dev server as a child process and learns what it needs from that process's output.
 * The constructor writes a gateway configuration into the scratch folder, launches the executable
 * and rereads the output file until the control port appears in it. That port then serves both as
 * the sign of a successful start and as the address for the control calls, which share one
 * blocking request helper. The hosts, CA file and public key come from the same output and stay
 * unchanged after construction. The destructor stops the child.
 */
#pragma once
// The fake API and log gateway of kiln-devserver, run as a child process for
// the in-process SDK's tests: its HTTPS listeners, the CA file to trust, the
// user centre's public key, and its control routes (state, scripts, reset)
// over plain HTTP, asked with blocking loopback requests.
//
//   FakeGatewayProcess fake(folder, {.listeners = 2});
//   ASSERT_TRUE(fake.Started()) << fake.Output();
//   fake.Script(R"({"path": "/ping", "listener": 0, "status": 500})");
//   WebRequest::SetTrustedCaFile(fake.CaFile());

#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace KilnTests {

#ifdef KILN_DEVSERVER_EXE
inline const std::string kDevServerExe = KILN_DEVSERVER_EXE;
#else
// With no executable configured the path is empty, so the constructor returns before writing or
// launching anything and Started() stays false.
inline const std::string kDevServerExe;
#endif

// The configuration, root and output file live in the folder passed to the constructor, so keep
// that folder alive as long as this object.
class FakeGatewayProcess {
public:
    struct Options {
        std::string bearerToken = "dev-bearer-token";
        std::string logGatewayKey = "0123456789ABCDEF0123456789ABCDEF";
        int listeners = 1;
        nlohmann::ordered_json scripts = nlohmann::ordered_json::array();
    };

    // Running out of this time raises nothing; the constructor returns and Started() is false.
    static constexpr auto kStartTimeout = std::chrono::seconds(60);

    FakeGatewayProcess(ScratchFolder& folder, Options options) : m_Options(std::move(options)) {
        if (kDevServerExe.empty()) return;
        nlohmann::ordered_json file = {{"bearer_token", m_Options.bearerToken},
                                       {"log_gateway_key", m_Options.logGatewayKey},
                                       {"listeners", m_Options.listeners},
                                       {"tls_dir", "tls"},
                                       {"scripts", m_Options.scripts}};
        folder.Write("gateway/gateway.json", file.dump());
        folder.Write("gateway/root/index.txt", "fake gateway\n");
        m_OutputFile = folder.File("gateway/output.txt");
        m_Child = std::make_unique<Child>(std::vector<std::string>{kDevServerExe, "--root", folder.File("gateway/root"),
                                                                   "--no-game", "--gateway", folder.File("gateway/gateway.json")},
                                          m_OutputFile);
        // A steady clock keeps the limit right even if the system time is changed during the wait.
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline && !m_Child->Poll()) {
            // The whole output is read again on each pass, so no read position has to be kept
            // between passes.
            if (ReadLines()) return;
            std::this_thread::sleep_for(kChildPollInterval);
        }
    }
    ~FakeGatewayProcess() {
        // There is no child when the constructor returned early, hence the null checks.
        if (m_Child) m_Child->Signal(SIGTERM);
        if (m_Child) m_Child->Wait(std::chrono::seconds(10));
    }

    bool Started() const { return m_ControlPort != 0; }
    std::string Output() const {
        std::ifstream in(m_OutputFile);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // "127.0.0.1:PORT" of each listener, in listener order.
    const std::vector<std::string>& Hosts() const { return m_Hosts; }
    const std::string& CaFile() const { return m_CaFile; }
    const std::string& PublicKey() const { return m_PublicKey; }
    const Options& options() const { return m_Options; }

    // A failed exchange gives JSON null and a malformed body gives a discarded value; neither is
    // an object, which is what callers test for.
    nlohmann::ordered_json State() const {
        const auto body = Control("GET", "/_fake/state", "");
        return nlohmann::ordered_json::parse(body.value_or("null"), nullptr, false);
    }
    bool Script(const std::string& json) const { return Control("POST", "/_fake/script", json).has_value(); }
    bool Reset(bool users = false) const {
        return Control("POST", "/_fake/reset", users ? R"({"users": true})" : "{}").has_value();
    }
    // Pings counted by the fake since the last reset.
    int64_t Pings() const {
        const auto state = State();
        return state.is_object() ? state.value("pings", int64_t{-1}) : -1;
    }
    // Tells an unreachable fake (-1) from a path that was not requested (0).
    int64_t Requests(const std::string& path) const {
        const auto state = State();
        if (!state.is_object() || !state.contains("requests")) return -1;
        return state["requests"].value(path, int64_t{0});
    }

private:
    static constexpr const char* kGatewayPrefix = "kiln-devserver gateway on https://";
    static constexpr const char* kCaPrefix = "kiln-devserver gateway CA file ";
    static constexpr const char* kKeyPrefix = "kiln-devserver gateway user centre key ";
    static constexpr const char* kListeningPrefix = "kiln-devserver listening on http://127.0.0.1:";

    // True once the last line (the plain listener) is there.
    bool ReadLines() {
        std::istringstream lines(Output());
        // Hosts are gathered locally and published together with the port, so repeated passes
        // cannot add the same host twice.
        std::vector<std::string> hosts;
        for (std::string line; std::getline(lines, line);) {
            // rfind with position 0 tests for a prefix; the rest of the line, such as HOST:PORT,
            // is the value.
            if (line.rfind(kGatewayPrefix, 0) == 0) hosts.push_back(line.substr(std::string(kGatewayPrefix).size()));
            if (line.rfind(kCaPrefix, 0) == 0) m_CaFile = line.substr(std::string(kCaPrefix).size());
            if (line.rfind(kKeyPrefix, 0) == 0) m_PublicKey = line.substr(std::string(kKeyPrefix).size());
            // Reading stops here, so the gateway lines have to be printed before this one to be
            // picked up.
            if (line.rfind(kListeningPrefix, 0) == 0) {
                m_ControlPort = std::stoi(line.substr(std::string(kListeningPrefix).size()));
                m_Hosts = hosts;
                return true;
            }
        }
        return false;
    }

    // One blocking exchange with the control server; the body, or nothing.
    std::optional<std::string> Control(const std::string& method, const std::string& path, const std::string& body) const {
        if (m_ControlPort == 0) return std::nullopt;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return std::nullopt;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_ControlPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // This limits each recv, not the whole exchange; a timeout ends the read loop just as end
        // of stream does.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        std::optional<std::string> result;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            // Connection: close lets the loop below take end of stream as the end of the answer,
            // without reading its length header.
            const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE
            // that would end the test process. A short send counts as failure.
            if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
                std::string answer;
                char chunk[4096];
                for (ssize_t got; (got = ::recv(fd, chunk, sizeof(chunk), 0)) > 0;) answer.append(chunk, static_cast<size_t>(got));
                const size_t head = answer.find("\r\n\r\n");
                // Other statuses give nothing, while a 200 with an empty body still gives a value,
                // so has_value() means accepted.
                if (answer.rfind("HTTP/1.1 200", 0) == 0 && head != std::string::npos) result = answer.substr(head + 4);
            }
        }
        ::close(fd);
        return result;
    }

    Options m_Options;
    std::string m_OutputFile;
    std::unique_ptr<Child> m_Child;
    std::vector<std::string> m_Hosts;
    std::string m_CaFile;
    std::string m_PublicKey;
    int m_ControlPort = 0;
};

} // namespace KilnTests
