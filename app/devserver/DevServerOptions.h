#pragma once
// DevServerOptions: kiln-devserver's command line.
//
//   kiln-devserver --root DIR [--port N] [--host 127.0.0.1]
//                  [--report-path /telemetry/report] [--log]
//                  [--game-port N] [--game-ws-port N] [--no-game] [--gateway FILE] [--help]
//
// Values follow their option or an '='. --root is required; ports are
// 0..65535 (0: the system picks); the host must be a loopback address. The
// game server (TCP and WebSocket) runs beside the HTTP server unless
// --no-game; with --gateway FILE the fake API and log gateway runs beside it
// over HTTPS (FakeGatewayFile.h). An unknown option, a stray argument or an option given twice
// is an error.

#include "app/devserver/DevServer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace App::DevServer {

struct DevServerCommandLine {
    // The loopback game server's ports (0: the system picks).
    struct GameSettings {
        uint16_t tcpPort = 0;
        uint16_t wsPort = 0;
    };
    struct Result {
        std::optional<DevServerSettings> settings; // the line parsed and help was not asked
        bool log = false;                          // --log: one line per request on stderr
        std::optional<GameSettings> game = GameSettings{}; // nothing with --no-game
        std::string gatewayFile;                   // --gateway: the fake gateway's settings
        bool help = false;
        std::string error;                         // what is wrong, when neither of the above
    };

    // `args` without the program name.
    static Result Parse(std::span<const std::string> args);
    static std::string Usage();
};

} // namespace App::DevServer
