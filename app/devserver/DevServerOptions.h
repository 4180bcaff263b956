#pragma once
// DevServerOptions: kiln-devserver's command line.
//
//   kiln-devserver --root DIR [--port N] [--host 127.0.0.1]
//                  [--report-path /telemetry/report] [--log] [--help]
//
// Values follow their option or an '='. --root is required; the port is
// 0..65535 (0: the system picks); the host must be a loopback address. An
// unknown option, a stray argument or an option given twice is an error.

#include "app/devserver/DevServer.h"

#include <optional>
#include <span>
#include <string>

namespace App::DevServer {

struct DevServerCommandLine {
    struct Result {
        std::optional<DevServerSettings> settings; // the line parsed and help was not asked
        bool log = false;                          // --log: one line per request on stderr
        bool help = false;
        std::string error;                         // what is wrong, when neither of the above
    };

    // `args` without the program name.
    static Result Parse(std::span<const std::string> args);
    static std::string Usage();
};

} // namespace App::DevServer
