#pragma once
// Conf::DevelopServer: one entry of the development server list that the Lua
// game offers in develop mode. Optional addresses are null when absent.

#include "kiln/base/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Conf {

class DevelopServer {
public:
    std::optional<std::string> name;
    std::optional<std::string> host;
    int32_t port = 0;
    std::optional<std::string> websocket;
    std::optional<std::string> socialServer;
    int32_t regionId = 0;
    std::optional<std::string> playbackAddr;
    bool dontShow = false;
};

} // namespace Conf

KILN_JSON_SCHEMA(Conf::DevelopServer, KeepDefault, Field("name", &Conf::DevelopServer::name),
                 Field("host", &Conf::DevelopServer::host), Field("port", &Conf::DevelopServer::port),
                 Field("websocket", &Conf::DevelopServer::websocket),
                 Field("socialServer", &Conf::DevelopServer::socialServer),
                 Field("regionId", &Conf::DevelopServer::regionId),
                 Field("playbackAddr", &Conf::DevelopServer::playbackAddr),
                 Field("dontShow", &Conf::DevelopServer::dontShow));
