/*
 * Carries a parsed command line through to an exit status: it checks the root, wires up the
 * gateway, starts the servers, announces their addresses, blocks in waitForStop and stops them
 * again. Routes must be installed before the server that carries them starts, and addresses are
 * printed after Start because a port of 0 is resolved only then. Failures leave one message on err
 * and end in kExitError.
 */
#include "app/devserver/DevServerTool.h"

#include "app/devserver/DevServer.h"
#include "app/devserver/DevServerOptions.h"
#include "app/devserver/FakeGatewayFile.h"
#include "app/devserver/GameServer.h"

#include "kiln/base/Exceptions.h"

#include <filesystem>
#include <memory>
#include <vector>
#include <ostream>
#include <system_error>

namespace App::DevServer {

namespace {
constexpr const char* kToolName = "kiln-devserver";
}

int DevServerTool::Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                       const std::function<void()>& waitForStop) {
    DevServerCommandLine::Result line = DevServerCommandLine::Parse(args);
    if (line.help) {
        out << DevServerCommandLine::Usage();
        return kExitSuccess;
    }
    if (!line.settings) {
        err << kToolName << ": " << line.error << '\n' << "Run '" << kToolName << " --help' for the options.\n";
        return kExitError;
    }
    DevServerSettings settings = std::move(*line.settings);
    std::error_code ec;
    // These checks run outside the try block, so they use the error_code overloads, which return
    // false on a file system error instead of throwing.
    if (!std::filesystem::exists(settings.root, ec)) {
        err << kToolName << ": the root folder '" << settings.root.string() << "' does not exist\n";
        return kExitError;
    }
    if (!std::filesystem::is_directory(settings.root, ec)) {
        err << kToolName << ": the root '" << settings.root.string() << "' is not a folder\n";
        return kExitError;
    }
    if (line.log) settings.log = &err;
    try {
        // Declared before the servers so that it is destroyed after them: the route handlers
        // installed below hold a pointer to the gateway.
        std::unique_ptr<FakeGateway> gateway;
        std::vector<std::unique_ptr<DevServer>> gatewayServers;
        std::string gatewayCa;
        if (!line.gatewayFile.empty()) {
            FakeGatewayFile file = FakeGatewayFile::Read(line.gatewayFile);
            gateway = std::make_unique<FakeGateway>(std::move(file.gateway));
            gatewayCa = file.tls.caFile;
            // Each listener passes its own index to Install, which lets a script target one of
            // them. The port is not copied from settings, so it stays 0 and --port affects the
            // main server alone.
            for (int i = 0; i < file.listeners; ++i) {
                DevServerSettings tls;
                tls.root = settings.root;
                tls.host = settings.host;
                tls.log = settings.log;
                tls.tls = file.tls;
                gatewayServers.push_back(std::make_unique<DevServer>(std::move(tls)));
                gateway->Install(*gatewayServers.back(), i);
            }
        }
        // Moves settings away, so the listeners above have to copy root, host and log first.
        DevServer server(std::move(settings));
        if (gateway) gateway->InstallControl(server);
        server.Start();
        GameServer game;
        if (line.game) {
            // Caught here rather than below so that the message says which server failed.
            try {
                game.Start(line.game->tcpPort, line.game->wsPort);
            } catch (const System::IOException& e) {
                err << kToolName << ": cannot start the game server: " << e.Message() << '\n';
                return kExitError;
            }
            out << kGameServerPrefix << "tcp://127.0.0.1:" << game.TcpPort() << " and ws://127.0.0.1:" << game.WsPort()
                << '\n';
        }
        for (auto& listener : gatewayServers) {
            listener->Start();
            out << kGatewayPrefix << listener->Url() << '\n';
        }
        if (gateway) {
            out << kGatewayCaPrefix << gatewayCa << '\n';
            out << kGatewayKeyPrefix << gateway->PublicKeyBase64() << '\n';
        }
        out << kListeningPrefix << server.Url() << std::endl;
        // An empty function means no wait: the servers stop straight after the announcement.
        if (waitForStop) waitForStop();
        for (auto& listener : gatewayServers) listener->Stop();
        game.Stop();
        server.Stop();
        return kExitSuccess;
    } catch (const System::Exception& e) {
        err << kToolName << ": " << e.Message() << '\n';
    } catch (const std::exception& e) {
        err << kToolName << ": " << e.what() << '\n';
    }
    return kExitError;
}

} // namespace App::DevServer
