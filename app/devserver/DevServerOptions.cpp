/*
 * Turns the argument list into a Result in three stages: a scan for help, a loop that consumes one
 * option per turn, and checks that need the whole line. Values gather in local settings and game
 * objects and reach the result only at the end, so a failed parse leaves result.settings empty and
 * carries its message in error. A help result has neither settings nor an error, so a caller must
 * test help first. Whether the root exists or the host can be bound is not looked at here.
 */
#include "app/devserver/DevServerOptions.h"

#include <charconv>
#include <cstdint>
#include <set>
#include <string_view>

namespace App::DevServer {

namespace {

constexpr uint32_t kMaxPort = 65535;

// Accepts a complete run of decimal digits and nothing else. from_chars skips no spaces and takes
// no sign for an unsigned type, so " 80", "+80" and "-1" fail. Leading zeros pass: "0080" is 80.
std::optional<uint16_t> ParsePort(std::string_view text) {
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Three separate refusals: "99999999999" overflows 32 bits and sets error, "80x" stops at the
    // x before the end of the text, and "70000" parses but exceeds kMaxPort. Only after these is
    // the narrowing cast lossless.
    if (error != std::errc() || end != text.data() + text.size() || value > kMaxPort) return std::nullopt;
    return static_cast<uint16_t>(value);
}

} // namespace

DevServerCommandLine::Result DevServerCommandLine::Parse(std::span<const std::string> args) {
    Result result;
    DevServerSettings settings;
    GameSettings game;
    std::set<std::string> seen;
    // Returns a copy of the result with the message set. log, game and gatewayFile may already
    // hold values from options read earlier, so they mean nothing when error is set.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };
    // Help wins over any fault elsewhere on the line.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--report-path=/a=b" yields the value "/a=b". "--root="
        // yields an empty value rather than none, and the non-empty test further down refuses it.
        if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        const bool flag = name == "--log" || name == "--no-game";
        const bool valued = name == "--root" || name == "--port" || name == "--host" || name == "--report-path" ||
                            name == "--game-port" || name == "--game-ws-port" || name == "--gateway";
        if (!flag && !valued) {
            if (!arg.starts_with("-")) return fail("unexpected argument '" + arg + "'");
            return fail("unknown option '" + name + "'");
        }
        // The name is compared without its value, so "--port 1 --port=2" counts as a repeat. The
        // set is read again after the loop.
        if (!seen.insert(name).second) return fail("option " + name + " is given twice");
        if (flag) {
            if (inlineValue) return fail("option " + name + " takes no value");
            if (name == "--log") result.log = true;
            else result.game.reset();
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) return fail("option " + name + " needs a value");
            // The increment moves onto the value, and the loop's own step then goes past it.
            value = args[++i];
        }
        if (value.empty()) return fail("option " + name + " needs a non-empty value");
        if (name == "--root") {
            settings.root = value;
        } else if (name == "--port" || name == "--game-port" || name == "--game-ws-port") {
            const std::optional<uint16_t> port = ParsePort(value);
            if (!port) return fail(name + " must be a whole number from 0 to 65535, not '" + value + "'");
            if (name == "--port") settings.port = *port;
            else if (name == "--game-port") game.tcpPort = *port;
            else game.wsPort = *port;
        } else if (name == "--gateway") {
            result.gatewayFile = value;
        } else if (name == "--host") {
            settings.host = value;
        } else {
            // Only --report-path gets this far. A new valued option needs its own branch above, or
            // its value would be taken for the report path.
            if (value.front() != '/') return fail("--report-path must start with '/', not '" + value + "'");
            settings.reportPath = value;
        }
    }
    if (settings.root.empty()) return fail("--root DIR is required (the folder to serve)");
    // Asks which options were seen, not what the ports hold, because an explicit 0 looks the same
    // as the default. Waiting until the loop is over makes the order of --no-game and the port
    // options irrelevant.
    if (!result.game && (seen.contains("--game-port") || seen.contains("--game-ws-port")))
        return fail("--no-game leaves no game server to give a port");
    // The result starts with a game entry and --no-game empties it; copying only into a filled one
    // keeps that choice.
    if (result.game) result.game = game;
    result.settings = std::move(settings);
    return result;
}

std::string DevServerCommandLine::Usage() {
    // The leading std::string makes each + a string concatenation. The default host and report
    // path come from DevServerSettings, so the text follows those constants.
    return std::string("Usage: kiln-devserver --root DIR [--port N] [--host 127.0.0.1] [--report-path PATH] [--log]\n"
                       "                      [--game-port N] [--game-ws-port N] [--no-game] [--gateway FILE]\n"
                       "Serves a content folder over HTTP on a loopback address for the client:\n"
                       "  GET/HEAD <file path>    the folder's files, with byte ranges (206, 416)\n"
                       "  GET  /time              {\"unixtime\": N}, the time server\n"
                       "  GET/POST <report path>  a telemetry report, counted\n"
                       "  GET  /telemetry/count   {\"count\": N}, reports counted so far\n"
                       "\n"
                       "  --root DIR           folder to serve (the remote layout: client/<branch>/<platform>/...)\n"
                       "  --port N             port to listen on, 0 for any free one (default 0)\n"
                       "  --host ADDR          loopback address to listen on (default ") +
           DevServerSettings::kDefaultHost +
           ")\n"
           "  --report-path PATH   path of the telemetry report address (default " +
           DevServerSettings::kDefaultReportPath +
           ")\n"
           "  --log                print one line per request on stderr\n"
           "  --game-port N        TCP port of the game server, 0 for any free one (default 0)\n"
           "  --game-ws-port N     WebSocket port of the game server, 0 for any free one (default 0)\n"
           "  --no-game            no game server\n"
           "  --gateway FILE       also run the fake API and log gateway over HTTPS, set up by FILE (JSON)\n"
           "  --help               this text\n"
           "\n"
           "The game server speaks the game's frame protocol on 127.0.0.1 over TCP and WebSocket: it\n"
           "echoes every frame and answers heartbeats (opcode 1, reply 2).\n"
           "\n"
           "With --gateway it prints \"kiln-devserver gateway on https://127.0.0.1:PORT\" per listener,\n"
           "\"kiln-devserver gateway CA file PATH\" (the authority to trust) and \"kiln-devserver gateway\n"
           "user centre key KEY\" (its RSA public key); its control routes /_fake/state, /_fake/script\n"
           "and /_fake/reset go on the HTTP server.\n"
           "\n"
           "Once listening it prints \"kiln-devserver game server on tcp://127.0.0.1:PORT and\n"
           "ws://127.0.0.1:PORT\", then \"kiln-devserver listening on http://HOST:PORT\", and serves until\n"
           "SIGINT or SIGTERM. Exit status: 0 after a clean stop, 2 on a bad command line, a missing\n"
           "root folder or an address it cannot listen on.\n";
}

} // namespace App::DevServer
