/*
 * Turns the platform's asynchronous real-name query into a callback with one argument. A
 * cached-style probe gates the query; past it, AsyncCall starts the platform call and Convert
 * shapes what it delivers.
 */
#include "sdk/facades/SDKAuthenticateService.h"

#include "sdk/facades/SdkOperations.h"

#include <tuple>
#include <utility>

namespace Marlo {

using Quillon::BrennSDK::Services::IAuthenticateService;
using Quillon::BrennSDK::Services::RealNameInfo;

bool SDKAuthenticateService::hasService() {
    return _hasService.Has([] { return SdkService<IAuthenticateService>::GetService(DefaultProvider) != nullptr; });
}

void SDKAuthenticateService::QueryAuthenticateState(StateCallback callback) {
    // Without a service the callback runs inside this call, before it returns, so callers must be
    // ready for that.
    if (!hasService()) {
        if (callback) callback(nullptr);
        return;
    }
    using Values = std::tuple<std::shared_ptr<RealNameInfo>>;
    AsyncCall<CodesAt::None, std::optional<RealNameInfo>, StateCallback, Values>{
        .Label = "SDKAuthenticateService.QueryAuthenticateState",
        .Done = std::move(callback),
        .Neutral = {nullptr},
        .Convert = [](const std::optional<RealNameInfo>& info) {
            // An absent record still gives an engaged optional, holding a null pointer; a present
            // one is copied.
            return std::optional<Values>(Values(info ? std::make_shared<RealNameInfo>(*info) : nullptr));
        }}
        .Run([&] {
            return Operations::Require(SelectProvider(m_Service, DefaultProvider), IAuthenticateService::InterfaceName)
                ->QueryAuthenticateState();
        });
}

} // namespace Marlo
