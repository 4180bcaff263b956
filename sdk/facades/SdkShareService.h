#pragma once
// Marlo.SdkShareService: content shared through the platform's share
// service, its result text handed to the script on the main thread. Every
// call the service could not complete answers null, so no script waits for
// ever; without the service nothing happens and nothing answers.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/records/ShareInfo.h"
#include "sdk/core/services/IShareService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkShareService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    using Text = std::optional<std::string>;
    using ShareCallback = System::Action<Text>;

    bool hasService();
    // The record as it stands at the call.
    void Share(const std::shared_ptr<Quillon::BrennSDK::Services::ShareInfo>& shareInfo, ShareCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IShareService>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::IShareService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
