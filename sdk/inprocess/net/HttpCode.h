#pragma once
// The success code of the gateway's answer envelope {"code", "info", "data"}:
// a call counts as successful when "code" equals OK.

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

struct HttpCode {
    static constexpr int OK = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
