#pragma once
// Marlo.SdkChannelService: the channel's own screens and facts, through
// provider selection over DefaultProvider. Every operation probes first;
// without the service the getters answer null, the page openers answer
// (-1, -1) and (null, -1, -1) at once, the rest do nothing.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/records/AuthenticateInfo.h"
#include "sdk/core/services/IChannelService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkChannelService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    using CodesCallback = System::Action<int, int>;
    // (result, code, subCode)
    using PhoneBindCallback = System::Action<std::optional<std::string>, int, int>;

    bool hasService();
    std::optional<std::vector<std::string>> GetBindSocialList();
    std::shared_ptr<Quillon::BrennSDK::Services::AuthenticateInfo> GetUserAuthenticateInfo();
    void JumpToSocialBindPage(CodesCallback callback);
    void JumpToPhoneBindPage(PhoneBindCallback callback);
    void MainView();
    void ShowFloatBall();
    void DismissFloatBall();

protected:
    SdkService<Quillon::BrennSDK::Services::IChannelService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IChannelService> GetProvider();

    SdkService<Quillon::BrennSDK::Services::IChannelService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
