#pragma once
// BigData: one upload's HTTP exchange with the log gateway. POST of the
// LogReqInfo as JSON with "Content-Type", "Gw-Key" (the SDK settings' log
// gateway key) and "Gw-Compress-Type: NONE", 10 s time-out, no redirect
// followed (the key stays with the gateway), answers above 16 MiB refused.
// The answer is taken when the request succeeded and "Gw-Code" is "1"; the
// address's outcome callback hears which.

#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"
#include "sdk/inprocess/log/LogGateway.h"
#include "sdk/inprocess/log/LogReqInfo.h"

#include <memory>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

class BigData {
public:
    static constexpr const char* kGwCodeHeader = "Gw-Code";

    // Cold: each await runs one exchange.
    std::shared_ptr<Brenn::Base::Api::IAwaitable<LogRespBean>> Send(Gateway::Choice gateway, LogReqInfo data);
    static void SendAsync(const Gateway::Choice& gateway, const LogReqInfo& data,
                   const std::shared_ptr<Brenn::Base::Api::IAwaiter<LogRespBean>>& listener);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
