// HTTPS verification against a local TLS server: the openssl tool's
// s_server with certificates made for the test. Skipped where the tool is
// missing.

#include "WebRequestTestSupport.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace KilnEngine::Networking;

namespace {

constexpr const char* kOpenSsl = "/usr/bin/openssl";

// One openssl s_server process on 127.0.0.1, answering every GET with its
// status page; stopped by its process id.
class TlsServer {
public:
    // Starts the process and blocks until it listens or about five seconds have passed. Failure
    // isn't thrown: Port() then stays 0, which the caller has to check.
    TlsServer(const std::string& cert, const std::string& key, const std::string& logPath) {
        // Port 0 lets the system pick a free port, so parallel runs don't collide. The real number
        // has to be read back from the log.
        std::vector<std::string> args = {kOpenSsl, "s_server", "-accept", "127.0.0.1:0", "-cert", cert,
                                         "-key", key, "-www"};
        std::vector<char*> argv;
        // These pointers lead into the strings in args, so args must stay unchanged until the
        // process has been spawned.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // posix_spawn reports failure through its return value. The id is set back to -1 then, so
        // that the destructor doesn't signal an unrelated process.
        if (posix_spawn(&m_Pid, kOpenSsl, &actions, nullptr, argv.data(), environ) != 0) m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // It prints "ACCEPT 127.0.0.1:<port>" once listening.
        for (int i = 0; i < 500 && m_Pid > 0 && m_Port == 0; ++i) {
            std::ifstream log(logPath);
            std::string line;
            while (std::getline(log, line))
                if (line.rfind("ACCEPT ", 0) == 0) m_Port = std::atoi(line.substr(line.rfind(':') + 1).c_str());
            if (m_Port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~TlsServer() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGTERM);
            // Waiting after the signal reaps the child; without it a zombie process would stay
            // until the test program ends.
            int status = 0;
            ::waitpid(m_Pid, &status, 0);
        }
    }
    int Port() const { return m_Port; }

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
};

class WebRequestHttpsThreaded : public KilnTests::WebRequestTest {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running at all.
        if (!std::filesystem::exists(kOpenSsl)) GTEST_SKIP() << "no openssl tool";
    }

    // A self-signed certificate for `name` (an IP or DNS subject name).
    bool MakeCertificate(const std::string& stem, const std::string& subjectAltName, const std::string& commonName) {
        const std::string command = std::string(kOpenSsl) + " req -x509 -newkey rsa:2048 -nodes -days 2 -keyout '" +
                                    folder.File(stem + ".key") + "' -out '" + folder.File(stem + ".pem") +
                                    "' -subj '/CN=" + commonName + "' -addext 'subjectAltName=" + subjectAltName +
                                    "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

TEST_F(WebRequestHttpsThreaded, CertificatesAreVerifiedChainAndName) {
    ASSERT_TRUE(MakeCertificate("local", "IP:127.0.0.1", "127.0.0.1"));
    ASSERT_TRUE(MakeCertificate("other", "DNS:other.example", "other.example"));

    TlsServer local(folder.File("local.pem"), folder.File("local.key"), folder.File("local.log"));
    // Stops here if the server didn't come up, as each request below would otherwise fail for the
    // wrong reason.
    ASSERT_GT(local.Port(), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(local.Port()) + "/";

    // Not trusted: refused.
    auto untrusted = WebRequest::Get(url);
    ASSERT_TRUE(Run(untrusted));
    EXPECT_EQ(untrusted->result(), WebRequestResult::ConnectionError);
    // The error has to mention the certificate, which tells this refusal from an ordinary failed
    // connection.
    EXPECT_NE(untrusted->error().find("certificate"), std::string::npos) << untrusted->error();

    // Trusted: the same server answers.
    WebRequest::SetTrustedCaFile(folder.File("local.pem"));
    auto trusted = WebRequest::Get(url);
    ASSERT_TRUE(Run(trusted));
    EXPECT_EQ(trusted->result(), WebRequestResult::Success) << trusted->error();
    EXPECT_EQ(trusted->responseCode(), 200);

    // Added beside the system store: trusted as well.
    WebRequest::SetTrustedCaFile({});
    // The empty path above undoes the earlier setting first, so that success here comes from the
    // added file alone.
    WebRequest::AddTrustedCaFile(folder.File("local.pem"));
    auto added = WebRequest::Get(url);
    ASSERT_TRUE(Run(added));
    EXPECT_EQ(added->result(), WebRequestResult::Success) << added->error();

    // Trusted chain, wrong name: still refused.
    TlsServer other(folder.File("other.pem"), folder.File("other.key"), folder.File("other.log"));
    ASSERT_GT(other.Port(), 0);
    WebRequest::SetTrustedCaFile(folder.File("other.pem"));
    auto misnamed = WebRequest::Get("https://127.0.0.1:" + std::to_string(other.Port()) + "/");
    ASSERT_TRUE(Run(misnamed));
    EXPECT_EQ(misnamed->result(), WebRequestResult::ConnectionError);
}

} // namespace
