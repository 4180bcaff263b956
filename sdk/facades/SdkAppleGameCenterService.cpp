/*
 * Reports achievement progress and opens the game centre's screen on iOS, with each operation
 * asking hasService first and returning silently when it says no.
 */
#include "sdk/facades/SdkAppleGameCenterService.h"

#include "sdk/facades/SdkOperations.h"

#include "kiln/engine/Application.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IAppleGamesService;

bool SdkAppleGameCenterService::hasService() {
    return _hasService.Has([] {
        if (KilnEngine::Application::platform() != KilnEngine::RuntimePlatform::IPhonePlayer) return false;
        return SdkService<IAppleGamesService>::GetService(std::nullopt) != nullptr;
    });
}

void SdkAppleGameCenterService::SubmitAchievementId(const std::optional<std::string>& achievementId,
                                                    float percentComplete) {
    // Stops here when the probe fails, so Require is not asked for a service on other platforms.
    // The percentage is only widened to double, not rescaled.
    if (!hasService()) return;
    (void)Operations::Require(m_Service.Service(), IAppleGamesService::InterfaceName)
        ->SubmitAchievementId(achievementId, static_cast<double>(percentComplete));
}

void SdkAppleGameCenterService::ShowUserCenter() {
    if (!hasService()) return;
    (void)Operations::Require(m_Service.Service(), IAppleGamesService::InterfaceName)->ShowUserCenter();
}

} // namespace Marlo
