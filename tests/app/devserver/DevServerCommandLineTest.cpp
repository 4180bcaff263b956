/*
 * The tests feed argument lists to the dev server's command line parser and inspect the result it
 * returns. A good line fills the settings, plus the game options unless the game server is turned
 * off. A bad one leaves the settings empty and puts a message in the error text. Nothing is
 * started here, so ports and folders need not exist.
 */
#include "app/devserver/DevServerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using App::DevServer::DevServerCommandLine;

namespace {
// Taking a vector by value lets the tests write their arguments as a plain braced list.
DevServerCommandLine::Result Parse(std::vector<std::string> args) { return DevServerCommandLine::Parse(args); }
} // namespace

TEST(DevServerCommandLine, ReadsEveryOptionInBothForms) {
    // Mixes "--name value" with "--name=value" in one line, so that both forms must work side by
    // side.
    const auto result = Parse({"--root", "/srv/content", "--port=8080", "--host", "127.0.0.2", "--report-path=/r",
                               "--log"});
    // Stops the test here on a failed parse, since the lines below dereference the settings.
    ASSERT_TRUE(result.settings) << result.error;
    EXPECT_EQ(result.settings->root, "/srv/content");
    EXPECT_EQ(result.settings->port, 8080);
    EXPECT_EQ(result.settings->host, "127.0.0.2");
    EXPECT_EQ(result.settings->reportPath, "/r");
    EXPECT_TRUE(result.log);
    // The game server is on by default: no game option was given, yet its options exist, with port
    // 0.
    ASSERT_TRUE(result.game);
    EXPECT_EQ(result.game->tcpPort, 0);

    const auto game = Parse({"--root", "x", "--game-port", "9000", "--game-ws-port=9001"});
    ASSERT_TRUE(game.game) << game.error;
    EXPECT_EQ(game.game->tcpPort, 9000);
    EXPECT_EQ(game.game->wsPort, 9001);
    const auto noGame = Parse({"--root", "x", "--no-game"});
    ASSERT_TRUE(noGame.settings) << noGame.error;
    EXPECT_FALSE(noGame.game);

    const auto defaults = Parse({"--root", "x"});
    ASSERT_TRUE(defaults.settings);
    EXPECT_EQ(defaults.settings->port, 0);
    EXPECT_EQ(defaults.settings->host, "127.0.0.1");
    EXPECT_EQ(defaults.settings->reportPath, "/telemetry/report");
    EXPECT_FALSE(defaults.log);
}

TEST(DevServerCommandLine, HelpWinsAndFaultsSayWhatIsWrong) {
    EXPECT_TRUE(Parse({"--help"}).help);
    // The port "x" is a fault by itself, but a help flag after it still wins.
    EXPECT_TRUE(Parse({"--port", "x", "-h"}).help);
    // Each text is a fragment that must occur in the error, not the full message. The first row is
    // an empty command line.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "--root DIR is required"},
        {{"--port", "80"}, "--root DIR is required"},
        {{"--root"}, "needs a value"},
        {{"--root", ""}, "non-empty"},
        {{"--root", "a", "--root", "b"}, "given twice"},
        {{"--root", "a", "--port", "65536"}, "0 to 65535"},
        {{"--root", "a", "--port", "-1"}, "0 to 65535"},
        {{"--root", "a", "--port", "8o"}, "0 to 65535"},
        {{"--root", "a", "--report-path", "r"}, "must start with '/'"},
        {{"--root", "a", "--log=yes"}, "takes no value"},
        {{"--root", "a", "--game-port", "70000"}, "--game-port must be a whole number from 0 to 65535"},
        {{"--root", "a", "--game-ws-port", "x"}, "--game-ws-port must be a whole number"},
        {{"--root", "a", "--no-game", "--game-port", "9000"}, "--no-game leaves no game server"},
        {{"--root", "a", "--no-game=1"}, "takes no value"},
        {{"--root", "a", "--verbose"}, "unknown option '--verbose'"},
        {{"--root", "a", "stray"}, "unexpected argument 'stray'"},
    };
    for (const auto& [args, message] : cases) {
        const auto result = Parse(args);
        // A fault must leave no half-filled settings behind for a caller to start with.
        EXPECT_FALSE(result.settings);
        EXPECT_NE(result.error.find(message), std::string::npos) << result.error;
    }
    EXPECT_NE(DevServerCommandLine::Usage().find("--root DIR"), std::string::npos);
}
