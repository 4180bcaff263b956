/*
 * Passes a share record to the platform's share service and its result text to the callback. Share
 * stops at the probe when there is no service; otherwise it copies the record and lets AsyncCall
 * make the call.
 */
#include "sdk/facades/SdkShareService.h"

#include "sdk/facades/SdkOperations.h"

#include <tuple>
#include <utility>

namespace Marlo {

using Quillon::BrennSDK::Services::IShareService;
using Quillon::BrennSDK::Services::ShareInfo;

bool SdkShareService::hasService() {
    return _hasService.Has([] { return SdkService<IShareService>::GetService(DefaultProvider) != nullptr; });
}

void SdkShareService::Share(const std::shared_ptr<ShareInfo>& shareInfo, ShareCallback callback) {
    if (!hasService()) return;
    // A null pointer goes on as an empty optional instead of being dereferenced.
    const std::optional<ShareInfo> info = shareInfo ? std::optional<ShareInfo>(*shareInfo) : std::nullopt;
    // Neutral is left out, since a value-initialised tuple of Text already holds null.
    AsyncCall<CodesAt::None, Text, ShareCallback, std::tuple<Text>>{
        .Label = "SdkShareService.Share",
        .Done = std::move(callback),
        .Convert = [](const Text& result) { return std::optional<std::tuple<Text>>(result); },
        .Errors = DeliveredErrors::Caught,
        .StartLabel = "SdkShareService.Share>"}
        .Run([&] {
            return Operations::Require(SelectProvider(m_Service, DefaultProvider), IShareService::InterfaceName)
                ->Share(info);
        });
}

} // namespace Marlo
