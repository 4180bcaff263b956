#pragma once
// Child processes for tests that run the built executables (the dev server,
// the client): started with fork and exec, polled, signalled, waited for.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace KilnTests {

inline constexpr std::chrono::milliseconds kChildPollInterval{20};

// A child process with stdout and stderr in one file, stdin from /dev/null.
// It is killed when the test process goes, however that happens, so a test
// cut short by a time-out never leaves a server running.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::filesystem::path& output) {
        // Everything the child needs is made before the fork: after it only
        // async-signal-safe calls run until exec.
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const std::string outputPath = output.string();
        const pid_t parent = ::getpid();
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
            ::execve(argv[0], argv.data(), environ);
            ::_exit(127);
        }
    }
    ~Child() {
        if (m_Pid > 0 && !m_Code) {
            ::kill(m_Pid, SIGKILL);
            int status = 0;
            ::waitpid(m_Pid, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_Pid > 0; }
    // The exit code (128 + signal when killed) once it has ended.
    std::optional<int> Poll() {
        if (m_Code || m_Pid <= 0) return m_Code;
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            m_Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_Code;
    }
    void Signal(int signal) {
        if (m_Pid > 0 && !m_Code) ::kill(m_Pid, signal);
    }
    // Waits for the end (or the time-out: nullopt).
    std::optional<int> Wait(std::chrono::steady_clock::duration timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!Poll() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kChildPollInterval);
        return m_Code;
    }

private:
    pid_t m_Pid = -1;
    std::optional<int> m_Code;
};

} // namespace KilnTests
