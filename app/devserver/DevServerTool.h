#pragma once
// DevServerTool: kiln-devserver's run around DevServer and the game
// server: parse the command line, start listening, print "kiln-devserver
// game server on tcp://127.0.0.1:PORT and ws://127.0.0.1:PORT" (unless
// --no-game), the fake gateway's addresses, CA file and key (with
// --gateway), then "kiln-devserver listening on URL" (flushed: scripts wait
// for this line, so every address stands once it is there), wait until told
// to stop, stop cleanly. Errors print one line naming what to fix and give
// exit status 2.

#include <functional>
#include <iosfwd>
#include <span>
#include <string>

namespace App::DevServer {

class DevServerTool {
public:
    static constexpr int kExitSuccess = 0;
    static constexpr int kExitError = 2;
    static constexpr const char* kListeningPrefix = "kiln-devserver listening on ";
    static constexpr const char* kGameServerPrefix = "kiln-devserver game server on ";
    static constexpr const char* kGatewayPrefix = "kiln-devserver gateway on ";
    static constexpr const char* kGatewayCaPrefix = "kiln-devserver gateway CA file ";
    static constexpr const char* kGatewayKeyPrefix = "kiln-devserver gateway user centre key ";

    // `args` without the program name. `waitForStop` blocks until the server
    // is to stop (the executable waits for SIGINT/SIGTERM).
    static int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const std::function<void()>& waitForStop);
};

} // namespace App::DevServer
