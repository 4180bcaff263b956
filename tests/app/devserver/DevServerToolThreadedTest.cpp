#include "DevServerTestClient.h"

#include "app/devserver/DevServer.h"
#include "app/devserver/DevServerTool.h"

#include "kiln/engine/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using App::DevServer::DevServerTool;

namespace {

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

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

} // namespace

TEST(DevServerToolThreaded, PrintsWhereItListensServesAndStopsCleanly) {
    KilnTests::ScratchFolder folder("devserver-tool");
    folder.Write("client/apps/ostrel_android.json", R"({"appUrl": "", "marketUrl": ""})");
    std::string body;
    const ToolRun run = RunTool({"--root", folder.Path()}, [&body](const std::string& printed) {
        DevServerTests::RawConnection connection(PortOf(printed));
        auto reply = connection.Get("/client/apps/ostrel_android.json?time=638000000000000000");
        if (reply) body = reply->body;
    });
    EXPECT_EQ(run.code, DevServerTool::kExitSuccess) << run.err;
    EXPECT_EQ(run.out.rfind(std::string(DevServerTool::kListeningPrefix) + "http://127.0.0.1:", 0), 0u) << run.out;
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(body, R"({"appUrl": "", "marketUrl": ""})");
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(DevServerToolThreaded, FaultsEndWithExitTwoAndOneClearLine) {
    KilnTests::ScratchFolder folder("devserver-tool-faults");
    folder.Write("file.txt", "x");
    App::DevServer::DevServerSettings settings;
    settings.root = folder.Path();
    App::DevServer::DevServer busy(settings);
    busy.Start();

    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--root", folder.File("missing")}, "the root folder '" + folder.File("missing") + "' does not exist"},
        {{"--root", folder.File("file.txt")}, "is not a folder"},
        {{"--root", folder.Path(), "--port", std::to_string(busy.Port())},
         "cannot listen on http://127.0.0.1:" + std::to_string(busy.Port()) + ": Address already in use"},
        {{"--root", folder.Path(), "--host", "0.0.0.0"}, "not a loopback IPv4 address"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& [args, message] : cases) {
        bool served = false;
        const ToolRun run = RunTool(args, [&served](const std::string&) { served = true; });
        EXPECT_EQ(run.code, DevServerTool::kExitError) << message;
        EXPECT_FALSE(served) << message;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(run.err.rfind("kiln-devserver: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.code, DevServerTool::kExitSuccess);
    EXPECT_NE(help.out.find("Usage: kiln-devserver"), std::string::npos);
}
