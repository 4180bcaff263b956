#pragma once
// Marlo.SdkAppleGameCenterService: achievement progress and the game
// centre's screen on iOS. The probe asks the SDK only on the iOS phone
// platform. The operations drop the platform's awaitable and catch nothing:
// an exception of the call reaches the caller.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/IAppleGamesService.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkAppleGameCenterService : public ISdkService {
public:
    bool hasService();
    void SubmitAchievementId(const std::optional<std::string>& achievementId, float percentComplete);
    void ShowUserCenter();

protected:
    SdkService<Quillon::BrennSDK::Services::IAppleGamesService>& Service() { return m_Service; }

private:
    SdkService<Quillon::BrennSDK::Services::IAppleGamesService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
