#pragma once
// Runs Debian's zbarimg on an image file as a child process and returns what
// it printed. The argument vector is fixed; only the file path varies, and no
// shell sees it.

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace KilnTests {

struct ZbarResult {
    bool started = false;
    int exitCode = -1;
    std::string output;
    std::string error; // why it could not start
};

class ZbarImage {
public:
    static constexpr const char* Program = "/usr/bin/zbarimg";

    static bool Installed() { return ::access(Program, X_OK) == 0; }

    // --nodbus: no system bus here; --raw: the bytes as they are, no
    // charset guess; -Sbinary: no text
    // conversion of byte-mode data; --oneshot: the first symbol only.
    static ZbarResult Decode(const std::string& imagePath) {
        ZbarResult result;
        std::vector<std::string> args{Program, "--nodbus", "--quiet", "--raw", "--oneshot", "-Sbinary", imagePath};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            result.error = std::string("pipe: ") + std::strerror(errno);
            return result;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        pid_t pid = 0;
        const int rc = ::posix_spawn(&pid, Program, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (rc != 0) {
            ::close(pipeFds[0]);
            result.error = std::string("posix_spawn: ") + std::strerror(rc);
            return result;
        }
        result.started = true;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                result.output.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        ::close(pipeFds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
};

} // namespace KilnTests
