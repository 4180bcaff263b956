#pragma once
// Names the router uses: the method of every gateway request and the answer
// header that carries the client's public address.

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

struct NetExtra {
    static constexpr const char* POST = "POST";
    static constexpr const char* ClinetIp = "Client-Ip";
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
