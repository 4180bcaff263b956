#pragma once
// Ad events the game reports to the ad service.

namespace Quillon::BrennSDK::Services {

struct AdEvent {
    static constexpr const char* EnterScreen = "ENTER_SCREEN";
    static constexpr const char* EnterScene = "ENTER_SCENE";
    static constexpr const char* ProceedToWatch = "PROCEED_TO_WATCH";
    static constexpr const char* CancelWatch = "CANCEL_WATCH";
    static constexpr const char* SetCustomInfo = "SET_CUSTOM_INFO";
};

} // namespace Quillon::BrennSDK::Services
