/*
 * These tests run the whole command line tool inside the test process and judge it by its exit
 * code and its two output streams. RunTool hands the tool a callback that runs while the servers
 * are up; the tests read the printed addresses there, connect to them and store what they get.
 * When the callback returns, the tool stops and the stored results are checked. The cases cover
 * plain file serving, the game server beside it, the fake gateway, and start-up faults.
 */
#include "DevServerTestClient.h"

#include "app/devserver/DevServer.h"
#include "app/devserver/DevServerTool.h"

#include "support/ScratchFolder.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <regex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using App::DevServer::DevServerTool;

namespace {

// The code stays -1 until the tool has returned.
struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Requests belong in the callback, because the servers are gone once this returns. Without a
// callback a good command line simply starts and stops. The callback gets a copy of what has been
// printed up to then.
ToolRun RunTool(std::vector<std::string> args, const std::function<void(const std::string& out)>& whileServing = {}) {
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.code = DevServerTool::Run(args, out, err, [&] {
        if (whileServing) whileServing(out.str());
    });
    run.out = out.str();
    run.err = err.str();
    return run;
}

uint16_t PortOf(const std::string& printed) {
    const size_t colon = printed.rfind(':');
    return static_cast<uint16_t>(std::stoi(printed.substr(colon + 1)));
}

// The game server's ports from its printed line; nothing when none is printed.
std::optional<std::pair<uint16_t, uint16_t>> GamePortsOf(const std::string& printed) {
    // Being static, the pattern is compiled once and then reused by later calls.
    static const std::regex line(std::string(DevServerTool::kGameServerPrefix) +
                                 R"(tcp://127\.0\.0\.1:(\d+) and ws://127\.0\.0\.1:(\d+)\n)");
    std::smatch match;
    if (!std::regex_search(printed, match, line)) return std::nullopt;
    // The first group is the TCP port and the second the WebSocket port; callers rely on that
    // order.
    return std::make_pair(static_cast<uint16_t>(std::stoi(match[1])), static_cast<uint16_t>(std::stoi(match[2])));
}

// One frame to the game server over TCP and the frame it sends back, as
// text: "<opcode> <error code> <payload>"; "" when nothing came back within
// the time-out.
std::string EchoOverTcp(uint16_t port, uint16_t opcode, const std::string& payload) {
    using Tcp = boost::asio::ip::tcp;
    constexpr int kTimeoutMillis = 3000;
    boost::asio::io_context io;
    Tcp::socket socket(io);
    boost::system::error_code error;
    // The overload with an error code doesn't throw, so a refused connection becomes an empty
    // result. The check that the game server has stopped depends on this.
    socket.connect(Tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
    if (error) return "";
    // The length counts the whole frame, itself included: four length bytes, a zero byte and two
    // opcode bytes make 7. For "hello" it is 12.
    const auto length = static_cast<uint32_t>(payload.size() + 7);
    // Numbers go out with the high byte first: length 12 is 0 0 0 12, and opcode 100 is 0 100.
    std::string frame{static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
                      static_cast<char>(length),       '\0', static_cast<char>(opcode >> 8), static_cast<char>(opcode)};
    frame += payload;
    boost::asio::write(socket, boost::asio::buffer(frame), error);
    if (error) return "";
    // poll bounds each wait; a blocking read would wait for ever.
    std::string reply(9 + payload.size(), '\0');
    size_t got = 0;
    // One receive may bring only part of the frame, so it repeats until the nine header bytes and
    // the payload are complete.
    while (got < reply.size()) {
        pollfd ready{socket.native_handle(), POLLIN, 0};
        if (::poll(&ready, 1, kTimeoutMillis) != 1) return "";
        const ssize_t n = ::recv(socket.native_handle(), reply.data() + got, reply.size() - got, 0);
        if (n <= 0) return "";
        got += static_cast<size_t>(n);
    }
    // Goes through an unsigned byte first; a char of 0x80 or more could otherwise turn negative
    // and spoil the combined number.
    const auto byte = [&reply](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(reply[at])); };
    // The reply carries its opcode in bytes 5 and 6 and the error code in bytes 7 and 8, so bytes
    // 0 and 100 give 100. An echo of "hello" without error reads "100 0 hello".
    return std::to_string(byte(5) << 8 | byte(6)) + " " + std::to_string(byte(7) << 8 | byte(8)) + " " +
           reply.substr(9);
}

} // namespace

TEST(DevServerToolThreaded, PrintsWhereItListensServesAndStopsCleanly) {
    KilnTests::ScratchFolder folder("devserver-tool");
    folder.Write("client/apps/ostrel_android.json", R"({"appUrl": "", "marketUrl": ""})");
    std::string body;
    const ToolRun run = RunTool({"--root", folder.Path()}, [&body](const std::string& printed) {
        DevServerTests::RawConnection connection(PortOf(printed));
        auto reply = connection.Get("/client/apps/ostrel_android.json?time=638000000000000000");
        // Without a reply the text stays empty, and the comparison after the run fails.
        if (reply) body = reply->body;
    });
    EXPECT_EQ(run.code, DevServerTool::kExitSuccess) << run.err;
    // The game server's line first: once the listening line is there, both stand.
    EXPECT_EQ(run.out.rfind(DevServerTool::kGameServerPrefix, 0), 0u) << run.out;
    // The line break in front demands that the address stands at the start of a line and that
    // another line comes before it.
    EXPECT_NE(run.out.find(std::string("\n") + DevServerTool::kListeningPrefix + "http://127.0.0.1:"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(body, R"({"appUrl": "", "marketUrl": ""})");
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(DevServerToolThreaded, TheGameServerRunsBesideOnTheGivenPortsUnlessTurnedOff) {
    KilnTests::ScratchFolder folder("devserver-tool-game");
    std::string echo;
    std::optional<std::pair<uint16_t, uint16_t>> ports;
    const ToolRun run = RunTool({"--root", folder.Path()}, [&](const std::string& printed) {
        // The ports are kept outside the callback because they are needed again after the tool has
        // stopped.
        ports = GamePortsOf(printed);
        if (ports) echo = EchoOverTcp(ports->first, 100, "hello");
    });
    EXPECT_EQ(run.code, DevServerTool::kExitSuccess) << run.err;
    ASSERT_TRUE(ports) << run.out;
    EXPECT_NE(ports->first, ports->second);
    EXPECT_EQ(echo, "100 0 hello");
    // The same port is tried once more after the run; nobody answers there now, which gives an
    // empty string.
    EXPECT_EQ(EchoOverTcp(ports->first, 100, "after"), "") << "the game server stops with the tool";

    // Ports as given. Free ones are found by a run on any ports; another
    // program may take one in between, so a port in use tries again.
    bool fixedServed = false;
    for (int attempt = 0; attempt < 3 && !fixedServed; ++attempt) {
        std::optional<std::pair<uint16_t, uint16_t>> free;
        // This run has ended and released its ports before the next one asks for them by number.
        RunTool({"--root", folder.Path()}, [&](const std::string& printed) { free = GamePortsOf(printed); });
        ASSERT_TRUE(free);
        const ToolRun fixed = RunTool({"--root", folder.Path(), "--game-port", std::to_string(free->first),
                                       "--game-ws-port=" + std::to_string(free->second)},
                                      [&](const std::string& printed) {
                                          const auto given = GamePortsOf(printed);
                                          EXPECT_TRUE(given && *given == *free) << printed;
                                          // Set only when the callback runs, that is when both
                                          // given ports could be opened.
                                          fixedServed = true;
                                      });
        // A run that did not serve is excused solely by a port in use; any other fault fails the
        // test at once.
        if (!fixedServed) EXPECT_NE(fixed.err.find("in use"), std::string::npos) << fixed.err;
        else EXPECT_EQ(fixed.code, DevServerTool::kExitSuccess) << fixed.err;
    }
    EXPECT_TRUE(fixedServed);

    // Starts as true so that the check below also fails if the callback is never called.
    bool printedGame = true;
    const ToolRun off = RunTool({"--root", folder.Path(), "--no-game"},
                                [&](const std::string& printed) { printedGame = GamePortsOf(printed).has_value(); });
    EXPECT_EQ(off.code, DevServerTool::kExitSuccess) << off.err;
    EXPECT_FALSE(printedGame) << off.out;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the prefix. With the game server off, the listening line comes first.
    EXPECT_EQ(off.out.rfind(DevServerTool::kListeningPrefix, 0), 0u) << off.out;
}

TEST(DevServerToolThreaded, TheFakeGatewayRunsOverHttpsWithItsControlRoutesOnHttp) {
    KilnTests::ScratchFolder folder("devserver-tool-gateway");
    folder.Write("gateway.json", R"({"bearer_token": "b", "listeners": 2, "tls_dir": "tls",
                                     "scripts": [{"path": "/ping", "listener": 1, "status": 500}]})");
    std::vector<std::string> gateways;
    std::string ca;
    std::string key;
    std::string state;
    std::string scriptReply;
    const ToolRun run = RunTool({"--root", folder.Path(), "--no-game", "--gateway", folder.File("gateway.json")},
                                [&](const std::string& printed) {
                                    std::istringstream lines(printed);
                                    for (std::string line; std::getline(lines, line);) {
                                        // The gateway prints one such line per listener, so they
                                        // are collected in a list; the CA file and the key are
                                        // single values.
                                        if (line.rfind(DevServerTool::kGatewayPrefix, 0) == 0)
                                            gateways.push_back(line.substr(std::string(DevServerTool::kGatewayPrefix).size()));
                                        if (line.rfind(DevServerTool::kGatewayCaPrefix, 0) == 0)
                                            ca = line.substr(std::string(DevServerTool::kGatewayCaPrefix).size());
                                        if (line.rfind(DevServerTool::kGatewayKeyPrefix, 0) == 0)
                                            key = line.substr(std::string(DevServerTool::kGatewayKeyPrefix).size());
                                    }
                                    // The last address printed is the plain HTTP one, which is why
                                    // this client can reach the control routes without TLS.
                                    DevServerTests::RawConnection control(PortOf(printed));
                                    // Adds a script while the gateway runs, besides the one its
                                    // configuration file already holds.
                                    const std::string script = R"({"path": "/ping", "delay_ms": 10})";
                                    control.Send("POST /_fake/script HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                                 std::to_string(script.size()) + "\r\n\r\n" + script);
                                    // Stored as text, so that an empty string stands for no reply
                                    // at all.
                                    if (auto reply = control.Read()) scriptReply = std::to_string(reply->status);
                                    if (auto reply = control.Get("/_fake/state")) state = reply->body;
                                });
    EXPECT_EQ(run.code, DevServerTool::kExitSuccess) << run.err;
    ASSERT_EQ(gateways.size(), 2u) << run.out;
    EXPECT_EQ(gateways[0].rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_NE(gateways[0], gateways[1]);
    // The relative tls_dir ends up in the scratch folder, which holds the configuration file and
    // is also the root.
    EXPECT_EQ(ca, folder.File("tls/devserver-ca.pem"));
    EXPECT_TRUE(std::filesystem::exists(ca));
    EXPECT_EQ(key.size(), 216u);
    EXPECT_EQ(scriptReply, "200");
    // The path was scripted but never called, so its counter must still be zero.
    EXPECT_NE(state.find(R"("pings":0)"), std::string::npos) << state;

    // A text where a number belongs: the tool must end with an error that names the faulty key.
    folder.Write("bad.json", R"({"listeners": "two"})");
    const ToolRun bad = RunTool({"--root", folder.Path(), "--no-game", "--gateway", folder.File("bad.json")});
    EXPECT_EQ(bad.code, DevServerTool::kExitError);
    EXPECT_NE(bad.err.find("listeners"), std::string::npos) << bad.err;
}

TEST(DevServerToolThreaded, FaultsEndWithExitTwoAndOneClearLine) {
    KilnTests::ScratchFolder folder("devserver-tool-faults");
    folder.Write("file.txt", "x");
    App::DevServer::DevServerSettings settings;
    settings.root = folder.Path();
    // Holds a port for the whole test. Two rows ask for it, one as the HTTP port and one as the
    // game port.
    App::DevServer::DevServer busy(settings);
    busy.Start();

    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--root", folder.File("missing")}, "the root folder '" + folder.File("missing") + "' does not exist"},
        {{"--root", folder.File("file.txt")}, "is not a folder"},
        {{"--root", folder.Path(), "--port", std::to_string(busy.Port())},
         "cannot listen on http://127.0.0.1:" + std::to_string(busy.Port()) + ": Address already in use"},
        {{"--root", folder.Path(), "--host", "0.0.0.0"}, "not a loopback IPv4 address"},
        {{"--root", folder.Path(), "--game-port", std::to_string(busy.Port())},
         "cannot start the game server: GameServer.Start> tcp 127.0.0.1:" + std::to_string(busy.Port()) +
             ": Address already in use"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& [args, message] : cases) {
        // Turns true if the tool ever gets as far as serving, which none of these command lines
        // may do.
        bool served = false;
        const ToolRun run = RunTool(args, [&served](const std::string&) { served = true; });
        EXPECT_EQ(run.code, DevServerTool::kExitError) << message;
        EXPECT_FALSE(served) << message;
        // Even when just one of the two servers can't start, no address may be printed for the
        // other.
        EXPECT_TRUE(run.out.empty()) << run.out;
        // Checks that the error begins with the program's name, not just that it contains it.
        EXPECT_EQ(run.err.rfind("kiln-devserver: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    // Help needs no root folder, counts as success and goes to the normal output.
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.code, DevServerTool::kExitSuccess);
    EXPECT_NE(help.out.find("Usage: kiln-devserver"), std::string::npos);
}
