#pragma once
// Account events raised to IAccountEventListener.

namespace Quillon::BrennSDK::Services {

enum class AccountEventType {
    // The signed-in user's allowed play time is used up; the payload is the AddictionBean.
    USER_RUN_OUT_PLAYTIME = 0,
};

} // namespace Quillon::BrennSDK::Services
